#pragma once
// The one line error.log gets for a file at a game file's name that is not
// the player's to read or replace (another user's, or one the player may
// not read), and the advice it gives: whose the file is, and either the
// command that gives the name back without losing anything of anyone's, or
// why none is given and what the player can do instead. One table, by the
// folder, the file's owner, what the file is and its name, says which.
#include "base/GxTypes.h"
#include "platform/system/safe_file.h"

// Written by who (the writer or reader that refused it) for the file at path.
void GxLogRefusedFile(const GxChar* who, const GxString& path, const psys::stranger& refused);
// The same for a file of someone who counts in the folder, read as the
// player's, that this user may not replace (a folder with the sticky bit,
// where only a file's owner may).
void GxLogUnreplaceableFile(const GxChar* who, const GxString& path);
// The advice for what stands at path now, as a sentence naming whose it
// is: for a line of the caller's own (a lock's name that stays).
GxString GxRefusedFileAdvice(const GxString& path);
