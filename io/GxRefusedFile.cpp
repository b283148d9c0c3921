#include "io/GxRefusedFile.h"

#include "base/GxLog.h"
#include "base/GxStringUtil.h"
#include "platform/system/file_system.h"

namespace {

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

// What gives the file at path back, in the folder as it stands: a command
// that, run by the player, lets the next start read the file and save over
// it; or why none can be given.
GxString HowToGiveBack(const GxString& path, const std::string& folder, const psys::stranger& s) {
    const GxString word = ShellWord(path), user = GxFromUtf8(s.user);
    if (s.what == psys::stranger::kind::unreadable && s.own)
        return GxFormat(u"読めるようにするには「chmod u+rw %s」を実行してください", word);
    const psys::folder_player player = psys::player_of_folder(folder);
    // Root's start in root's shared folder: whose it is to be cannot be
    // told, and given to root it would be closed to its user.
    if (!player.known)
        return u"このフォルダではプレイヤーが誰か決められないため、持ち主を変えるコマンドは示せません"
               u"(そのユーザーのデータなら、そのユーザーとしてsudoを付けずに起動すれば読み込みます)";
    // A link, a FIFO or a folder is no file of the game's, whoever's it is
    // (and chown changes a link's target, not the link).
    psys::file_status st;
    if (psys::status_at_name(GxToNativePath(path), &st) && st.kind != psys::file_kind::regular)
        return GxFormat(u"取り除くには「sudo rm %s%s」を実行してください", st.kind == psys::file_kind::folder ? u"-r " : u"",
                        word);
    // Only its owner may replace it there: given to the folder's owner, it
    // would still not be this user's to save over.
    if (player.sticky && !player.as_owner)
        return GxFormat(u"このフォルダでは持ち主のほかは置き換えられないため、取り除くには「sudo rm %s」を実行してください",
                        word);
    const GxString owner = GxFromUtf8(psys::player_name(folder));
    if (s.what == psys::stranger::kind::others)
        return GxFormat(u"プレイヤーのものにするには「sudo chown %s %s」を実行してください", owner, word);
    // The player's own, made before the folder was shared with this user:
    // only its owner may let this user in.
    if (user == owner)
        return GxFormat(u"読めるようにするには、持ち主が読み書きを許してください(グループで共有しているなら「chmod g+rw %s」)",
                        word);
    // Only its owner or root may give it back: a sharer's, or root's.
    return GxFormat(u"読めるようにするには「sudo chown %s %s」を実行してください", owner, word);
}

} // namespace

void GxLogRefusedFile(const GxChar* who, const GxString& path, const psys::stranger& s) {
    const std::string native = GxToNativePath(path);
    const size_t slash = native.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : native.substr(0, slash);
    const GxString how = HowToGiveBack(path, folder.empty() ? "/" : folder, s);
    if (s.what == psys::stranger::kind::others) {
        GxWriteErrorLog(u"%s/他のユーザー(%s)のファイルのため、読み込みも置き換えもしません(%s)。%s\n", who,
                        GxFromUtf8(s.user), path, how);
    } else {
        GxWriteErrorLog(u"%s/読む権限のないファイルのため、読み込みも置き換えもしません(%s:%s)。%s\n", who, path,
                        GxFromUtf8(s.user), how);
    }
}
