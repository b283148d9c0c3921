#include "io/GxRefusedFile.h"

#include "base/GxFormat.h"
#include "base/GxLog.h"
#include "base/GxStringUtil.h"
#include "platform/system/file_system.h"

namespace {

// The folder as it lets this user act on what others made there: his own
// (its owner, or root, may move anything in it, sticky bit or not); one
// with the sticky bit, where only a file's owner may move it (a shared
// install's 1777 of root's, a group's 3770); one without (a group's 2770);
// or one whose player no start can tell (root's start in root's own folder
// with the sticky bit).
enum : unsigned { kOwnFolder = 1, kShared = 2, kSticky = 4, kUntold = 8, kAnyFolder = 15 };
// The file's owner: this user, root, another user who counts in the folder,
// or one who does not.
enum : unsigned { kMe = 1, kRoot = 2, kCounts = 4, kStranger = 8, kAnyone = 15 };
// What stands there: a regular file this user may read, one he may not, a
// link, a folder, a FIFO (or a device, a socket).
enum : unsigned { kReads = 1, kClosed = 2, kLink = 4, kFolder = 8, kFifo = 16, kRegular = kReads | kClosed, kAny = 31 };
// The name: a slot's (its save or its picture), a file of one name (the
// quick save, the settings, the permanent data, a dump), or one of the
// lock's ("instance.lock", "instance.lock.<n>-<n>.next"), which never hold
// a player's data.
enum : unsigned { kSlot = 1, kOne = 2, kLock = 4, kGameFile = kSlot | kOne };

enum class Command { None, ChmodOwn, OpenToGroup, ChownToMe, Remove, MoveAside, MoveFileAside, RemoveLock };

struct Advice {
    unsigned folders, owners, kinds, names;
    // Only where this user is a member of the folder's group.
    bool member;
    Command command;
    // %s: the command, or, where there is none, the file's owner (the line
    // names him already where the words do not).
    const GxChar* words;
};

// The first row that fits gives the advice. Every command, run as printed
// (as this user, or as root where it begins with sudo), loses nothing of
// anyone's: another user's regular file at a game file's name may be that
// user's own save, and he is never told what happens to it (his start
// cannot write into this player's error.log), so no command takes it from
// him where he may still use it.
constexpr Advice kAdvice[] = {
    {kAnyFolder, kAnyone, kFolder, kLock, false, Command::MoveAside,
     u"中のファイルはそのままに、ゲームがどれも動いていないときに「%s」で脇へ移してください"},
    {kAnyFolder, kAnyone, kAny, kLock, false, Command::RemoveLock,
     u"ロックの名前にあるファイルはプレイヤーのデータを持ちません。ゲームがどれも動いていないときに「%s」で取り除いてください"},
    {kAnyFolder, kMe, kClosed, kGameFile, false, Command::ChmodOwn, u"読めるようにするには「%s」を実行してください"},
    // No one's data: a link's target stays where it is.
    {kAnyFolder, kAnyone, kLink | kFifo, kGameFile, false, Command::Remove,
     u"データを持たないため、取り除くには「%s」を実行してください(リンクならリンク先はそのまま残ります)"},
    // A folder may hold files: it is moved aside whole, never removed.
    {kAnyFolder, kAnyone, kFolder, kGameFile, false, Command::MoveAside,
     u"中のファイルはそのままに、フォルダを脇へ移すには「%s」を実行してください"},
    {kUntold, kAnyone, kRegular, kGameFile, false, Command::None,
     u"このフォルダではプレイヤーが誰か決められないため、持ち主を変えるコマンドは示せません"
     u"(%sのデータなら、そのユーザーとしてsudoを付けずに起動すれば読み込みます)"},
    // In his own folder, for him (a start under sudo there gives him what it
    // writes: this came otherwise, by an earlier release or a copy as root).
    {kOwnFolder, kRoot, kRegular, kGameFile, false, Command::ChownToMe,
     u"rootのファイルです。中身をこのユーザーのものにするには「%s」を実行してください"},
    // Every member of the folder's group counts there: the file is opened
    // to them all, and stays its owner's.
    {kOwnFolder, kRoot | kCounts, kClosed, kGameFile, true, Command::OpenToGroup,
     u"フォルダのグループで読み書きできるようにするには「%s」を実行してください"},
    {kOwnFolder | kShared, kRoot | kCounts, kClosed, kGameFile, false, Command::None,
     u"読めるようにするには、持ち主(%s)に読み書きを許してもらってください"},
    // In a folder others share, root's file too may be another player's,
    // made by his start under sudo.
    {kSticky, kRoot | kCounts | kStranger, kRegular, kSlot, false, Command::None,
     u"他のプレイヤーのセーブかもしれないため、取り除くコマンドは示しません。別のスロットにセーブしてください"},
    {kSticky, kRoot | kCounts | kStranger, kRegular, kOne, false, Command::None,
     u"他のプレイヤーのデータかもしれないため、取り除くコマンドは示しません。"
     u"このフォルダで遊ぶプレイヤーには、それぞれ自分のセーブフォルダが要ります"},
    // Where this user may move it, it goes aside under a name that says
    // whose it is, every byte kept.
    {kOwnFolder | kShared, kStranger, kRegular, kGameFile, false, Command::MoveFileAside,
     u"そのユーザーのデータかもしれないため、消さずに脇へ移すには「%s」を実行してください"},
};

// A path as a shell takes it, quoted where it must be.
GxString ShellWord(const GxString& path) {
    bool plain = !path.empty();
    for (GxChar c : path)
        plain = plain && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                          c == u'/' || c == u'.' || c == u'_' || c == u'-');
    if (plain) return path;
    GxString quoted = u"'";
    for (GxChar c : path) quoted += c == u'\'' ? GxString(u"'\\''") : GxString(1, c);
    return quoted + u"'";
}

GxString NameOf(const GxString& path) { return path.substr(path.find_last_of(u'/') + 1); }

unsigned NameKind(const GxString& path) {
    const GxString name = NameOf(path);
    if (name == u"instance.lock" || (name.starts_with(u"instance.lock.") && name.ends_with(u".next"))) return kLock;
    const bool slot = name.starts_with(u"thumb") ||
                      (name.starts_with(u"gamedata") && name.size() > 8 && name[8] >= u'0' && name[8] <= u'9');
    return slot ? kSlot : kOne;
}

// A slot's save and its picture are one slot: the other's path ("" for a
// file of one name).
GxString Partner(const GxString& path) {
    const GxString name = NameOf(path), folder = path.substr(0, path.size() - name.size());
    if (NameKind(path) != kSlot) return {};
    if (name.starts_with(u"thumb") && name.ends_with(u".png"))
        return folder + u"gamedata" + name.substr(5, name.size() - 9) + u".gd";
    if (name.ends_with(u".gd")) return folder + u"thumb" + name.substr(8, name.size() - 11) + u".png";
    return {};
}

// The name what stands at path is moved aside to: "<name>.of-<owner>", or
// the first numbered such name that is free, for mv -n moves nothing onto
// a name that stands, and says nothing. "" where none is.
GxString AsideName(const GxString& path, const std::string& owner) {
    return GxFromNativePath(psys::free_kept_name(GxToNativePath(path), ("of-" + owner).c_str()));
}

// The row of the table for what stands at path (unreadable: a look found it
// closed to this user), and the command it gives ("" for none); null where
// no row fits.
const Advice* Choose(const GxString& path, const psys::name_at_hand& hand, bool unreadable, GxString* command) {
    const std::string& folder = hand.folder;
    using kind = psys::name_at_hand::kind;
    const unsigned folderKind = !psys::player_of_folder(folder).known ? kUntold
                                : hand.folder_mine                    ? kOwnFolder
                                : hand.sticky                         ? kSticky
                                                                      : kShared;
    const unsigned owner = hand.mine        ? kMe
                           : hand.uid == 0 ? kRoot
                           : psys::owner_judged(folder, hand.uid, hand.gid) == psys::judged::does_not_count
                               ? kStranger
                               : kCounts;
    const unsigned what = hand.what == kind::regular ? (hand.readable && !unreadable ? kReads : kClosed)
                          : hand.what == kind::link  ? kLink
                          : hand.what == kind::folder ? kFolder
                                                      : kFifo;
    const unsigned name = NameKind(path);
    const GxString word = ShellWord(path);
    // Without sudo where this user may do it himself.
    const GxString sudo = hand.root ? u"" : u"sudo ", moveSudo = hand.movable ? u"" : sudo;
    for (const Advice& a : kAdvice) {
        if (!(a.folders & folderKind) || !(a.owners & owner) || !(a.kinds & what) || !(a.names & name) ||
            (a.member && !hand.in_folder_group))
            continue;
        switch (a.command) {
        case Command::None: break;
        case Command::ChmodOwn: *command = u"chmod u+rw " + word; break;
        case Command::OpenToGroup: {
            const GxString group = ShellWord(GxFromUtf8(hand.folder_group));
            *command = GxFormat(u"%schgrp %s %s && %schmod g+rw %s", sudo, group, word, sudo, word);
            break;
        }
        case Command::ChownToMe:
            *command = GxFormat(u"%schown %s %s", sudo, ShellWord(GxFromUtf8(hand.user)), word);
            break;
        case Command::Remove: *command = moveSudo + u"rm " + word; break;
        case Command::MoveAside:
        case Command::MoveFileAside: {
            // -T: a folder never goes into one that stands at the new name;
            // -n: a file never replaces one.
            const GxString to = AsideName(path, hand.owner);
            if (to.empty()) return nullptr;
            *command = moveSudo + (a.command == Command::MoveAside ? u"mv -T " : u"mv -n -T ") + word + u" " + ShellWord(to);
            break;
        }
        case Command::RemoveLock: *command = moveSudo + u"rm -f " + word; break;
        }
        return &a;
    }
    return nullptr;
}

// The row's words for what stands at path, with the command Choose gave.
GxString Words(const Advice* row, const GxString& command, const psys::name_at_hand& hand) {
    const GxString who = GxFromUtf8(hand.owner);
    if (!row) return GxFormat(u"持ち主(%s)に確かめてください", who);
    return GxFormat(row->words, command.empty() ? who : command);
}

// The advice for what stands at path, "" where nothing stands there now.
// A slot's save and its picture are one slot: where the other is not the
// player's either, the line gives its advice too, so that one round clears
// the slot (a slot the save alone left would still be held by its picture);
// where both give a command, one command clears both, the save first, and
// the line for either gives the same.
GxString Advise(const GxString& path, const psys::name_at_hand& hand, bool unreadable) {
    if (hand.what == psys::name_at_hand::kind::none) return {};
    GxString command;
    const Advice* row = Choose(path, hand, unreadable, &command);
    const GxString other = Partner(path);
    const psys::stranger s = other.empty() ? psys::stranger{} : psys::stranger_at(GxToNativePath(other));
    const psys::name_at_hand theirs = s.what == psys::stranger::kind::none ? psys::name_at_hand{}
                                                                           : psys::at_hand(GxToNativePath(other));
    if (theirs.what == psys::name_at_hand::kind::none) return Words(row, command, hand);
    GxString also;
    const Advice* otherRow = Choose(other, theirs, s.what == psys::stranger::kind::unreadable, &also);
    if (command.empty() || also.empty()) {
        const GxString mine = Words(row, command, hand), its = Words(otherRow, also, theirs);
        // The same words of the same owner's are said once.
        if (mine == its && hand.owner == theirs.owner) return mine;
        return mine + GxFormat(u"。%sは%sのファイルです。%s", other, GxFromUtf8(theirs.owner), its);
    }
    command = NameOf(path).starts_with(u"thumb") ? also + u" && " + command : command + u" && " + also;
    return Words(row, command, hand);
}

} // namespace

void GxLogRefusedFile(const GxChar* who, const GxString& path, const psys::stranger& s) {
    using kind = psys::stranger::kind;
    const GxString how = Advise(path, psys::at_hand(GxToNativePath(path)), s.what == kind::unreadable);
    if (s.what == kind::others)
        GxWriteErrorLog(u"%s/他のユーザー(%s)のファイルのため、読み込みも置き換えもしません(%s)。%s\n", who,
                        GxFromUtf8(s.user), path, how);
    else
        GxWriteErrorLog(s.what == kind::no_file ? u"%s/ファイルではないため、読み込みも置き換えもしません(%s:%s)。%s\n"
                                                : u"%s/読む権限のないファイルのため、読み込みも置き換えもしません(%s:%s)。%s\n",
                        who, path, GxFromUtf8(s.user), how);
}

void GxLogUnreplaceableFile(const GxChar* who, const GxString& path) {
    const psys::name_at_hand hand = psys::at_hand(GxToNativePath(path));
    GxWriteErrorLog(u"%s/他のユーザー(%s)のファイルのため、置き換えられません(%s)。%s\n", who, GxFromUtf8(hand.owner), path,
                    Advise(path, hand, false));
}

GxString GxRefusedFileAdvice(const GxString& path) {
    const psys::name_at_hand hand = psys::at_hand(GxToNativePath(path));
    const GxString how = Advise(path, hand, false);
    if (how.empty()) return how;
    return GxFormat(u"%sのファイルです。%s", GxFromUtf8(hand.owner), how);
}
