#include "gamedata/GxPersistFile.h"

#include "base/GxFormat.h"
#include "base/GxLog.h"
#include "base/GxStringUtil.h"
#include "io/GxContentBinaryReader.h"
#include "io/GxContentBinaryWriter.h"
#include "io/GxContentTextReader.h"
#include "io/GxContentTextWriter.h"
#include "io/GxRefusedFile.h"
#include "platform/system/file_system.h"
#include "platform/system/safe_file.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

void GxPersistFile::KnownFiles::Saw(const GxString& path, const psys::file_status* status, const std::string& mark) {
    Seen& seen = m_Seen[path];
    // A judgement holds for the very file it was made of, however often
    // that is seen again (the save page reads its head at every look).
    const bool judged = seen.judged && seen.status && status && psys::same_file(*seen.status, *status);
    seen = {status ? std::optional<psys::file_status>(*status) : std::nullopt, status ? mark : std::string(), judged};
}

void GxPersistFile::KnownFiles::Wrote(const GxString& path, const psys::file_status& status, const std::string& mark) {
    ClearUnread(path);
    Saw(path, &status, mark);
    m_Seen[path].judged = true;
}

void GxPersistFile::KnownFiles::MarkJudged(const GxString& path) {
    if (const auto it = m_Seen.find(path); it != m_Seen.end()) it->second.judged = true;
}

void GxPersistFile::KnownFiles::SawRead(const GxString& path, const psys::file_status& status, const std::string& mark) {
    psys::file_status now;
    const bool same = !mark.empty() && psys::status_of(GxToNativePath(path), &now) && psys::same_file(status, now);
    Saw(path, &status, same ? mark : std::string());
}

// Seen with its bytes' mark: a file system that sets a file's times when
// it is moved (fusefat) leaves the player's own file known by its bytes,
// not kept as another's when the next write takes it.
void GxPersistFile::KnownFiles::SawAsItStands(const GxString& path) {
    const std::string native = GxToNativePath(path);
    psys::file_status status;
    switch (psys::look_status(native, &status)) {
    case psys::standing::absent: return Saw(path, nullptr);
    // Nothing is known of it, as of a file never seen: the next write reads
    // it first, and takes it as it reads it, not as another's that came.
    case psys::standing::unknown: m_Seen.erase(path); return;
    case psys::standing::present: break;
    }
    // One too large to be read is never the player's to load either.
    const bool readable = status.kind == psys::file_kind::regular && status.size <= kMaxFileBytes;
    SawRead(path, status, readable ? psys::mark_of_file(native) : std::string());
}

bool GxPersistFile::KnownFiles::Unjudged(const GxString& path) const {
    if (IsUnread(path)) return false;
    const std::string native = GxToNativePath(path);
    psys::file_status now;
    switch (psys::look_status(native, &now)) {
    case psys::standing::absent: return false;
    // Something may stand there: the check's read tells, or holds it unread.
    case psys::standing::unknown: return true;
    case psys::standing::present: break;
    }
    const auto it = m_Seen.find(path);
    // One another copy wrote since this holder saw the path is kept as
    // changed, whatever it holds.
    return it == m_Seen.end() || (!it->second.judged && !ChangedSince(path, &now, native));
}

std::string GxPersistFile::KnownFiles::MarkOf(const GxString& path, const psys::file_status& status) const {
    const auto it = m_Seen.find(path);
    if (it == m_Seen.end() || !it->second.status || !psys::same_file(*it->second.status, status)) return {};
    return it->second.mark;
}

bool GxPersistFile::KnownFiles::ChangedSince(const GxString& path, const psys::file_status* now,
                                             const std::string& at) const {
    const auto it = m_Seen.find(path);
    if (it == m_Seen.end()) return false;
    const Seen& seen = it->second;
    if (!seen.status || !now) return seen.status.has_value() != (now != nullptr);
    if (psys::same_file(*seen.status, *now)) return false;
    // Taking another's file for this holder's own would drop it: only its
    // very bytes pass.
    return seen.mark.empty() || at.empty() || !psys::bears_mark(at, seen.mark);
}

psys::settle_notes GxPersistFile::Notes(const GxChar* who) {
    const GxString by = who;
    return [by](const psys::settle_note& n) {
        using kind = psys::settle_note::kind;
        const GxString path = GxFromUtf8(n.path), target = GxFromUtf8(n.target), why = GxFromUtf8(n.why);
        switch (n.what) {
        // Said before the step, so that a copy ended right after it has
        // said it, in words that hold whichever way it goes: a step that
        // fails is said next.
        case kind::keeping:
            if (n.start)
                GxWriteErrorLog(u"%s/書き込みの途中で残されたファイルを%sとして残します\n", by, target);
            else if (target.ends_with(u".damaged"))
                GxWriteErrorLog(u"%s/読み込めなかったファイルを%sとして残します\n", by, target);
            else
                GxWriteErrorLog(u"%s/読み込んだ後に書き換えられていたファイルを%sとして残します\n", by, target);
            break;
        case kind::keep_failed:
            GxWriteErrorLog(u"%s/ファイルを%sとして残せませんでした。%sのまま残します(%s)\n", by, target, path, why);
            break;
        case kind::name_taken:
            GxWriteErrorLog(u"%s/先に別のファイルが置かれたため、%sとしては残しませんでした\n", by, target);
            break;
        case kind::no_name:
            GxWriteErrorLog(n.start ? u"%s/書き込みの途中で残されたファイルを残せないため、%sのまま残しました\n"
                                    : u"%s/書き換えられていたファイルを残せないため、%sのまま残しました\n",
                            by, path);
            break;
        case kind::put_back:
            GxWriteErrorLog(u"%s/書き込みの途中で残されたファイルを%sに戻します\n", by, target);
            break;
        case kind::finished:
            GxWriteDebugLog(u"%s/書き込みの途中で終わっていたファイルを%sに置きます(%s)\n", by, target, path);
            break;
        case kind::beyond_limit:
            GxWriteErrorLog(u"%s/読み込めなかったファイルは既に%s個残してあるため、これ以上残しませんでした(%s)\n", by,
                            why, target);
            break;
        case kind::failed:
            GxWriteErrorLog(u"%s/書き込みの途中で残されたファイルを片付けられませんでした(%s:%s)\n", by, path, why);
            break;
        case kind::unread:
            // The file whose look or read failed is named, whichever it was.
            if (target.empty())
                GxWriteErrorLog(u"%s/書き込みの途中で残されたファイルを片付けられませんでした(%s)\n", by, path);
            else if (target == path)
                GxWriteErrorLog(u"%s/書き込みの途中で残されたファイルを片付けられませんでした(%s:%s)\n", by, path, why);
            else
                GxWriteErrorLog(u"%s/書き込みの途中で残されたファイルを片付けられませんでした(%s)。"
                                u"確かめられなかったファイル(%s:%s)\n",
                                by, path, target, why);
            break;
        case kind::link:
            GxWriteDebugLog(u"%s/%sにあったシンボリックリンクを削除しました。リンク先のファイルはそのままです(%s -> %s)\n",
                            by, target, path, why);
            break;
        case kind::unsynced:
            GxWriteErrorLog(u"%s/セーブフォルダの変更がディスクに書き込まれたか確かめられませんでした。"
                            u"電源が切れると元に戻ることがあります(%s:%s)\n",
                            by, path, why);
            break;
        case kind::same_bytes:
            GxWriteDebugLog(u"%s/同じ内容が%sにあるファイルを削除しました(%s)\n", by, target, path);
            break;
        case kind::second_name:
            GxWriteDebugLog(u"%s/%sと同じファイルの別の名前を削除しました(%s)\n", by, target, path);
            break;
        case kind::temporary:
            GxWriteDebugLog(u"%s/終わらなかった書き込みの一時ファイルを削除しました(%s)\n", by, path);
            break;
        case kind::token:
            GxWriteDebugLog(u"%s/前の版が書き込み中に置いた印を削除しました(%s)\n", by, path);
            break;
        case kind::orphan:
            GxWriteDebugLog(u"%s/対になるファイルがないため削除しました(%s)\n", by, path);
            break;
        case kind::twin:
            GxWriteDebugLog(u"%s/対になるファイルが既に%sにあるため削除しました(%s)\n", by, target, path);
            break;
        case kind::gone:
            GxWriteDebugLog(u"%s/残すはずだったファイルは他の起動か書き込みが既に片付けていました(%s)\n", by, path);
            break;
        case kind::narrowed:
            GxWriteDebugLog(u"%s/フォルダに書き込めない人が読み書きできないようにしました(%s)\n", by, path);
            break;
        case kind::unjudged:
            GxWriteErrorLog(u"%s/このユーザー名前空間では持ち主が分からないファイルを、プレイヤーのものとして扱います(%s)\n",
                            by, path);
            break;
        }
    };
}

namespace {

// The reason of the last write that failed, for the game's notice, and
// whether its file took its name all the same.
GxString g_FailureForPlayer;
bool g_FailedWriteStands = false;
bool g_KeptDamaged = false;

} // namespace

GxString GxPersistFile::FailureForPlayer() { return g_FailureForPlayer; }
bool GxPersistFile::FailedWriteStands() { return g_FailedWriteStands; }
bool GxPersistFile::KeptDamaged() { return g_KeptDamaged; }
void GxPersistFile::SetFailureForPlayer(const GxString& reason, bool stands) {
    g_FailureForPlayer = reason;
    g_FailedWriteStands = !reason.empty() && stands;
}

void GxPersistFile::LogFailedWrite(const GxChar* who, const GxString& path, const psys::safe_file& file) {
    // One that took its name stands: the log says so, as the screen does.
    if (file.placed())
        GxWriteErrorLog(u"%s/ファイルを書き込みましたが、ディスクへの書き込みを確かめられませんでした(%s:%s)\n", who, path,
                        GxFromUtf8(file.error()));
    else
        GxWriteErrorLog(u"%s/ファイルの書き込みに失敗しました(%s:%s)\n", who, path, GxFromUtf8(file.error()));
}

GxString GxPersistFile::ReasonForPlayer(const std::string& step, int err, bool placed) {
    // The file stands; only whether its name outlives a power cut is not
    // known (its folder's sync failed, or a step reported an error it had
    // acted all the same).
    if (placed) return u"ディスクへの書き込みを確かめられませんでした";
    if (err == EROFS) return u"セーブフォルダが読み取り専用です";
    if (err == EACCES || err == EPERM) return u"セーブフォルダに書き込む権限がありません";
    if (err == ENOSPC || err == EDQUOT || err == EFBIG) return u"ディスクの空きが足りません";
    if (err == EIO) return u"ディスクへの書き込みに失敗しました";
    if (step == "sync" || step == "sync folder") return u"ディスクへの書き込みを確かめられませんでした";
    return GxFormat(u"ファイルを書き込めませんでした(%s)", GxFromUtf8(std::strerror(err)));
}

bool GxPersistFile::RefuseStranger(const GxString& path, const GxChar* who, KnownFiles* known, bool writing) {
    const psys::stranger s = psys::stranger_at(GxToNativePath(path));
    if (s.what == psys::stranger::kind::none) {
        if (known) known->ClearRefusal(path);
        return true;
    }
    SayRefused(path, s, who, known, writing);
    return false;
}

namespace {

// The reason a save gives where another user's file holds its name.
GxString OthersFileReason(const std::string& user) {
    return GxFormat(u"他のユーザー(%s)のファイルがセーブファイルの名前にあります", GxFromUtf8(user));
}

} // namespace

void GxPersistFile::SayRefused(const GxString& path, const psys::stranger& s, const GxChar* who, KnownFiles* known,
                               bool writing) {
    if (!known || known->FirstRefusal(path)) GxLogRefusedFile(who, path, s);
    using kind = psys::stranger::kind;
    if (writing)
        SetFailureForPlayer(s.what == kind::others       ? OthersFileReason(s.user)
                            : s.what == kind::unreadable ? GxString(u"読めないファイルがセーブファイルの名前にあります")
                                                         : GxString(u"読み込めないファイルがセーブファイルの名前にあります"));
}

namespace {

// A file another copy of the game writes between this holder's merge and its
// own write is merged on the next turn; after this many turns (copies that
// keep writing in step) it is kept instead.
constexpr int kMergeTurns = 32;

// One GxPersistFile::Write, turn by turn: each turn writes the file anew
// (a merge may ask for another) and settles what its commit held.
class PersistWrite {
public:
    using Merge = GxPersistFile::Merge;
    using MergeResult = GxPersistFile::MergeResult;
    PersistWrite(const GxString& path, const GxChar* who, GxPersistFile::KnownFiles* known, const Merge& merge,
                 GxPersistFile::Outcome* outcome, const GxString& keptBeside)
        : path_(path), native_(GxToNativePath(path)), who_(who), known_(known), merge_(merge), outcome_(outcome),
          keptBeside_(keptBeside) {}

    bool Run(bool binary, const char* magic, const std::function<bool(GxContentWriterBase&)>& body,
             const GxPersistFile::BeforeCommit& beforeCommit) {
        if (outcome_) *outcome_ = GxPersistFile::Outcome{};
        GxPersistFile::SetFailureForPlayer({});
        g_KeptDamaged = false;
        for (int turn = 1;; ++turn) {
            psys::safe_file file;
            if (!Open(file)) return turn == 1 && closed_ && WriteBeside(binary, magic, body);
            if (turn == 1 && !SeeWhatStands(file.found())) {
                file.abandon();
                return WriteBeside(binary, magic, body);
            }
            if (!WriteBody(file, binary, magic, body)) {
                const GxString why = file.error().empty()
                                         ? GxString(u"書き込む内容を用意できませんでした")
                                         : GxPersistFile::ReasonForPlayer(file.failed_step(), file.error_number());
                if (EarlierTurnStands()) return FailedAfterEarlierTurn(why, why);
                KeepCarried();
                GxPersistFile::SetFailureForPlayer(why);
                return false;
            }
            // Where this copy holds the save folder's lock and finds the file
            // as it saw it, what it replaces is its own older file.
            if (known_)
                file.hold_replaced([&](const psys::file_status* now) {
                    return !known_->IsUnread(path_) && !keepWhole_ && !known_->ChangedSince(path_, now, native_);
                });
            if (beforeCommit && (!file.prepare() || !beforeCommit(file))) {
                if (!file.error().empty()) return Failed(file);
                // The caller said why.
                file.abandon();
                const GxString why = GxPersistFile::FailureForPlayer();
                if (EarlierTurnStands()) return FailedAfterEarlierTurn(why, why);
                KeepCarried();
                return false;
            }
            if (!file.commit()) return Failed(file);
            if (!known_) {
                GxPersistFile::SetFailureForPlayer({});
                return true;
            }
            placed_ = true;
            if (outcome_) {
                outcome_->placed = true;
                outcome_->held = outcome_->held || file.held_any();
            }
            // The write that carries them stands (and its folder was synced).
            for (const psys::held_file& h : std::exchange(carried_, {})) psys::drop_held(h);
            bool again = false;
            const bool settled = SettleHeld(file, turn, &again);
            known_->Wrote(path_, file.written(), file.mark());
            keepWhole_ = false;
            if (!settled) return false;
            if (!again) {
                GxPersistFile::SetFailureForPlayer({});
                DropBeside(path_);
                return true;
            }
        }
    }

private:
    // The temporary file, made where what stands at the name is the
    // player's: what is not is neither read nor taken, and said. A file of
    // someone who counts that this user may not read (his own at mode 000),
    // or no file at all (his folder), is one this write cannot read
    // (closed_): what it holds goes beside it.
    bool Open(psys::safe_file& file) {
        if (file.open(native_, true)) {
            if (known_) known_->ClearRefusal(path_);
            return true;
        }
        if (file.found().refused.what != psys::stranger::kind::none) {
            KeepCarried();
            GxPersistFile::SayRefused(path_, file.found().refused, who_, known_, true);
            closed_ = known_ && file.found().refused.what != psys::stranger::kind::others;
            if (closed_) {
                known_->MarkNotRead(path_);
                return false;
            }
            GxWriteErrorLog(u"%s/ファイルの書き込みに失敗しました(%s:%s)\n", who_, path_, GxPersistFile::FailureForPlayer());
            return false;
        }
        const GxString why = GxPersistFile::ReasonForPlayer(file.failed_step(), file.error_number());
        if (EarlierTurnStands()) return FailedAfterEarlierTurn(GxFromUtf8(file.error()), why);
        KeepCarried();
        GxWriteErrorLog(u"%s/ファイルを作成できませんでした(%s:%s)\n", who_, path_, GxFromUtf8(file.error()));
        GxPersistFile::SetFailureForPlayer(why);
        return false;
    }

    // Whether the file an earlier turn of this write placed stands at the
    // name still (a later turn writes it again with another copy's file
    // merged): it is this holder's, whatever the later turn did.
    bool EarlierTurnStands() const {
        psys::file_status now;
        return placed_ && psys::status_of(native_, &now) && !known_->ChangedSince(path_, &now, native_);
    }

    // A later turn that failed before its file took the name: the earlier
    // turn's file stands, without what this one was to merge (kept).
    bool FailedAfterEarlierTurn(const GxString& why, const GxString& forPlayer) {
        SayEarlierTurnStands(why);
        GxPersistFile::SetFailureForPlayer(forPlayer, true);
        KeepCarried();
        return false;
    }
    void SayEarlierTurnStands(const GxString& why) {
        GxWriteErrorLog(u"%s/ファイルを書き込みましたが、他のコピーが書き込んだ内容を合わせて書き直せませんでした(%s:%s)\n",
                        who_, path_, why);
    }

    // Before the first turn's body: a file that stands there but does not
    // open was never read, by a load or anything else, and is kept as one
    // whose load failed; what another copy wrote since this holder read the
    // file is merged first, so that the file never stands without it (one
    // that merged only in part is kept when this write replaces it). One
    // this holder could not read (at its load, or at this look, unless it
    // is the very file whose bytes it knows) is read again by the merge;
    // false where it still cannot be read, or there is no merge to read it.
    bool SeeWhatStands(const psys::standing_file& found) {
        if (!known_) return true;
        const bool bytesKnown = found.present && !known_->MarkOf(path_, found.status).empty();
        if (known_->IsNotRead(path_) && !found.present) {
            // Nothing stands there now: nothing to keep. Should a file stand
            // there after all, it is held, as one this holder never saw.
            known_->ClearNotRead(path_);
            known_->Saw(path_, nullptr);
            return true;
        }
        if (known_->IsNotRead(path_) || (found.cannot_tell && !bytesKnown))
            return merge_ && TakeMerge(merge_(path_), found.status);
        if (!found.present) return true;
        if (!known_->IsUnread(path_) && !found.readable && !found.cannot_tell) {
            GxWriteErrorLog(u"%s/ファイルを読み込めませんでした(%s)\n", who_, path_);
            known_->MarkUnread(path_);
        }
        if (!merge_ || known_->IsUnread(path_) || !known_->ChangedSince(path_, &found.status, native_)) return true;
        return TakeMerge(merge_(path_), found.status);
    }
    // What the merge of the file as it stood (status) made of it: false
    // where it could not read it.
    bool TakeMerge(MergeResult merged, const psys::file_status& status) {
        if (merged == MergeResult::NotRead) {
            known_->MarkNotRead(path_);
            return false;
        }
        known_->ClearNotRead(path_);
        if (merged == MergeResult::Unreadable) {
            known_->MarkUnread(path_);
        } else {
            // The merge read it whole and it loads: it is not kept as
            // damaged, whatever an earlier load made of the file there.
            known_->ClearUnread(path_);
            known_->Saw(path_, &status);
        }
        if (merged == MergeResult::PartlyMerged) {
            keepWhole_ = true;
            partly_ = status;
        }
        return true;
    }

    // What stands at the name could not be read: it is neither replaced nor
    // kept aside, and this write's file goes beside it, said: written as
    // the file's own temporary file (which a start removes, should the
    // write be cut) and moved, without replacing, to the first free
    // "<name>.changed", or, for a file that merges (the permanent data), to
    // a held name of its own, which the next load that reads the file
    // merges (a start hands it over), so that what this session added
    // reaches the file however long it stays unreadable now. A "changed"
    // file this holder wrote there before, as it stands, is written again
    // in its place: one file holds the session's latest, under the name the
    // line before gave. A held one holds nothing the new one lacks, and
    // goes. A save with a thumbnail cannot go so, and fails. Either way the
    // write fails, with why.
    bool WriteBeside(bool binary, const char* magic, const std::function<bool(GxContentWriterBase&)>& body) {
        KeepCarried();
        GxString beside = merge_ ? GxString() : OwnBeside();
        if (!beside.empty()) {
            if (!PersistWrite(beside, who_, known_, {}, nullptr, {}).Run(binary, magic, body, {})) return false;
            return SaidBeside(beside);
        }
        const std::string kept =
            merge_ ? std::string() : psys::free_kept_name(native_, "changed", GxPersistFile::kMaxChangedFiles);
        if (!keptBeside_.empty() || (!merge_ && kept.empty())) {
            GxWriteErrorLog(u"%s/ファイルを読み込めないため、置き換えませんでした(%s)\n", who_, path_);
            GxPersistFile::SetFailureForPlayer(u"読み込めないファイルがセーブファイルの名前にあります");
            return false;
        }
        psys::safe_file file;
        if (!file.open(native_)) {
            GxWriteErrorLog(u"%s/ファイルを作成できませんでした(%s:%s)\n", who_, path_, GxFromUtf8(file.error()));
            GxPersistFile::SetFailureForPlayer(GxPersistFile::ReasonForPlayer(file.failed_step(), file.error_number()));
            return false;
        }
        if (!WriteBody(file, binary, magic, body)) {
            GxPersistFile::SetFailureForPlayer(u"書き込む内容を用意できませんでした");
            return false;
        }
        beside = GxFromUtf8(file.set_aside(kept));
        if (beside.empty()) {
            GxPersistFile::LogFailedWrite(who_, path_, file);
            GxPersistFile::SetFailureForPlayer(GxPersistFile::ReasonForPlayer(file.failed_step(), file.error_number()));
            return false;
        }
        known_->Wrote(beside, file.written(), file.mark());
        DropBeside(beside);
        known_->WroteBeside(path_, beside);
        return SaidBeside(beside);
    }
    // The write beside, said; false, as the write fails. The held name a
    // later write replaces is not named.
    bool SaidBeside(const GxString& beside) {
        if (merge_) {
            GxWriteErrorLog(u"%s/ファイルを読み込めないため置き換えず、この内容を読み込めるようになった起動で合わせます(%s)\n",
                            who_, path_);
            GxPersistFile::SetFailureForPlayer(u"読み込めないファイルを置き換えず、読み込めるようになったら合わせます");
        } else {
            GxWriteErrorLog(u"%s/ファイルを読み込めないため置き換えず、この内容を%sに書き込みました(%s)\n", who_, beside,
                            path_);
            GxPersistFile::SetFailureForPlayer(GxFormat(u"読み込めないファイルを置き換えず、%sに保存しました",
                                                        beside.substr(beside.find_last_of(u'/') + 1)));
        }
        return false;
    }

    // What this holder wrote beside the file at the name it could not read,
    // where that stands as it was written ("" otherwise).
    GxString OwnBeside() const {
        const GxString beside = known_->Beside(path_);
        const std::string native = GxToNativePath(beside);
        psys::file_status now;
        return !beside.empty() && psys::status_of(native, &now) && !known_->ChangedSince(beside, &now, native)
                   ? beside
                   : GxString();
    }

    // Once a later write holds all of it (at the name, or beside it again
    // under a held name), what this holder wrote beside the file it could
    // not read goes, where it stands as it was written.
    void DropBeside(const GxString& holder) {
        const GxString beside = OwnBeside();
        known_->WroteBeside(path_, {});
        if (beside.empty() || beside == holder) return;
        GxWriteDebugLog(u"%s/読み込めなかったファイルの横に書き込んだ内容は%sにもあるため削除しました(%s)\n", who_, holder,
                        beside);
        psys::remove_file(GxToNativePath(beside));
    }

    // Writes the header and the body; false, said and the file abandoned,
    // where the body refused.
    bool WriteBody(psys::safe_file& file, bool binary, const char* magic,
                   const std::function<bool(GxContentWriterBase&)>& body) {
        bool ok;
        {
            std::unique_ptr<GxContentWriterBase> writer;
            if (binary) writer = std::make_unique<GxContentBinaryWriter>(file.stream());
            else writer = std::make_unique<GxContentTextWriter>(file.stream());
            ok = writer->WriteHeader(magic, GxPersistFile::kVersion);
            ok = body(*writer) && ok;
            ok = ok && writer->GetErrorCount() == 0;
        }
        // A write the disk refused fails the body too: that is told by the
        // commit, with the system's reason.
        if (!ok && !std::ferror(file.stream())) {
            // What the body refused is not worth a file: the old one stays,
            // and the caller's failure is told, as the others are.
            GxWriteErrorLog(u"%s/ファイルの書き込みを取りやめました(%s)\n", who_, path_);
            file.abandon();
            return false;
        }
        return true;
    }

    bool Failed(psys::safe_file& file) {
        // One whose file did not take the name may leave an earlier turn's.
        const bool stands = file.placed() || EarlierTurnStands();
        // In a folder with the sticky bit only a file's owner, the folder's
        // or root may move a file: one of someone else's who counts there is
        // read as the player's, but is not this user's to replace, which is
        // no want of a right to write into the folder.
        psys::name_at_hand hand;
        if (!stands && file.error_number() == EPERM) hand = psys::at_hand(native_);
        const bool unreplaceable = hand.what != psys::name_at_hand::kind::none && hand.sticky && !hand.movable;
        if (unreplaceable) GxLogUnreplaceableFile(who_, path_);
        if (file.placed() || !stands) GxPersistFile::LogFailedWrite(who_, path_, file);
        else SayEarlierTurnStands(GxFromUtf8(file.error()));
        // What it took stays where it is held, for a start to settle.
        for (const psys::held_file& h : file.take_held())
            GxWriteErrorLog(u"%s/置き換えるはずだったファイルを%sのまま残しました\n", who_, GxFromUtf8(h.path));
        GxPersistFile::SetFailureForPlayer(
            unreplaceable ? OthersFileReason(hand.owner)
                          : GxPersistFile::ReasonForPlayer(file.failed_step(), file.error_number(), file.placed()),
            stands);
        KeepCarried();
        if (outcome_) {
            outcome_->placed = stands;
            outcome_->held = outcome_->held || file.held_any();
        }
        // A file that took its name is this holder's, whatever came after.
        if (known_ && file.placed()) known_->Wrote(path_, file.written(), file.mark());
        return false;
    }

    // What the commit held: its own older file dropped, a damaged one kept
    // as such, another copy's merged and written again (again) or kept.
    // False, said, where something could not be kept: the new file stands,
    // what it could not keep stays held for a start (or took its kept name,
    // which may not outlive a power cut).
    bool SettleHeld(psys::safe_file& file, int turn, bool* again) {
        bool kept = true, keptUnsure = true;
        const auto keep = [&](const psys::held_file& held, bool damaged, u32* number = nullptr) {
            bool unsure = false;
            const bool ok = GxPersistFile::KeepHeld(held, damaged, who_, keptBeside_, number, &unsure);
            kept = ok && kept;
            keptUnsure = keptUnsure && (ok || unsure);
        };
        for (const psys::held_file& held : file.take_held()) {
            const bool seen = !known_->ChangedSince(path_, &held.status, held.path);
            const bool whole = keepWhole_ && psys::same_file(partly_, held.status);
            if (seen && known_->IsUnread(path_)) {
                u32 number = 0;
                keep(held, true, &number);
                g_KeptDamaged = g_KeptDamaged || number != 0;
                if (outcome_ && number) {
                    outcome_->keptNumber = number;
                    outcome_->keptDamaged = true;
                }
            } else if (seen && !whole) {
                // One that stays (its removal failed) is kept by a start.
                if (psys::drop_held(held, GxPersistFile::Notes(who_)) && outcome_) outcome_->dropped = true;
            } else if (merge_ && !whole && turn < kMergeTurns) {
                // Written by another copy in the moment of this write: what
                // it holds is merged and written again.
                const MergeResult merged = merge_(GxFromUtf8(held.path));
                if (merged == MergeResult::HadItAll) psys::drop_held(held);
                else if (merged == MergeResult::Merged) carried_.push_back(held);
                else keep(held, merged == MergeResult::Unreadable);
                // What stands at the path already holds all that was merged
                // unless the merge added something.
                *again = *again || merged == MergeResult::Merged || merged == MergeResult::PartlyMerged;
            } else {
                u32 number = 0;
                keep(held, false, &number);
                if (outcome_ && number) outcome_->keptNumber = number;
            }
        }
        if (kept) return true;
        KeepCarried();
        const GxString why = keptUnsure ? GxString(u"ディスクへの書き込みを確かめられませんでした")
                                        : GxString(u"置き換えたファイルを残せませんでした");
        GxWriteErrorLog(u"%s/ファイルを書き込みましたが、%s(%s)\n", who_, why, path_);
        GxPersistFile::SetFailureForPlayer(why, true);
        return false;
    }

    // Files another copy wrote in the moment of a write, merged into the
    // next one, are held until that one stands: until then they are the
    // only place their contents are on the disk. Where no later write of
    // this copy carries them, they are kept.
    void KeepCarried() {
        for (const psys::held_file& h : std::exchange(carried_, {})) GxPersistFile::KeepHeld(h, false, who_, keptBeside_);
    }

    const GxString& path_;
    const std::string native_;
    const GxChar* who_;
    GxPersistFile::KnownFiles* known_;
    const Merge& merge_;
    GxPersistFile::Outcome* outcome_;
    const GxString& keptBeside_;
    std::vector<psys::held_file> carried_;
    // A turn's file took the name.
    bool placed_ = false;
    bool closed_ = false;
    bool keepWhole_ = false;
    psys::file_status partly_;
};

} // namespace

bool GxPersistFile::Write(const GxString& path, bool binary, const char* magic, const GxChar* who,
                          const std::function<bool(GxContentWriterBase&)>& body, KnownFiles* known,
                          const Merge& merge, Outcome* outcome, const BeforeCommit& beforeCommit,
                          const GxString& keptBeside) {
    return PersistWrite(path, who, known, merge, outcome, keptBeside).Run(binary, magic, body, beforeCommit);
}

bool GxPersistFile::KeepHeld(const psys::held_file& held, bool damaged, const GxChar* who, const GxString& beside,
                             u32* number, bool* unsynced) {
    psys::keep_rule rule;
    rule.why = damaged ? "damaged" : "changed";
    rule.limit = damaged ? kMaxKeptFiles : kMaxChangedFiles;
    // A file larger than any the game writes is no copy of one it wrote:
    // telling it from another would cost reading both whole.
    rule.compared = kMaxFileBytes;
    // A save is kept beside its thumbnail, a damaged one too: its picture
    // still tells which play it was.
    if (!beside.empty()) rule.beside = GxToNativePath(beside);
    const psys::keep_result kept = psys::keep_held(held, rule, Notes(who));
    if (number) *number = kept.number;
    using outcome = psys::keep_result::outcome;
    if (unsynced) *unsynced = kept.what == outcome::kept && !kept.error.empty();
    return kept.error.empty() && kept.what != outcome::failed && kept.what != outcome::no_name;
}

GxString GxPersistFile::KeptFilePath(const GxString& path, u32 n, const GxChar* why) {
    return GxFromUtf8(psys::kept_name(GxToNativePath(path), n, GxToUtf8(why).c_str()));
}

std::unique_ptr<GxContentReaderBase> GxPersistFile::Open(const GxString& path, GxBinBuffer* buffer,
                                                         const char* textMagic, const char* binaryMagic,
                                                         const GxChar* who, KnownFiles* known, bool* notRead) {
    // Only a path where nothing stands is a file not made yet; anything else
    // that does not read is a file this run must not write over unkept.
    const std::string native = GxToNativePath(path);
    psys::file_status status;
    const bool present = psys::status_of(native, &status);
    // A file that stands as this holder last saw it (at the start's look, or
    // as its own write left it) is known by its bytes already: a load costs
    // no second pass over them. ChangedSince trusts that status no less.
    const std::string seenMark = known && present ? known->MarkOf(path, status) : std::string();
    if (known) known->Saw(path, present ? &status : nullptr);
    const auto unread = [&] {
        if (notRead) *notRead = true;
        if (known) known->MarkNotRead(path);
        return nullptr;
    };
    // Not the player's: not read, not kept, not written over (nor once it
    // is the player's, until it is read); said once.
    if (!RefuseStranger(path, who, known, false)) return unread();
    const auto refuse = [&] {
        if (known) known->MarkUnread(path);
        return nullptr;
    };
    if (present && status.kind == psys::file_kind::regular && status.size > kMaxFileBytes) {
        GxWriteErrorLog(u"%s/ファイルが大きすぎるため読み込みません(%s:%I64u)\n", who, path, status.size);
        if (notRead) *notRead = true;
        return refuse();
    }
    // Held to the limit again as it is read: the file may have grown since.
    // A look that failed above is no answer: the read tells what stands.
    psys::whole_read got = psys::read_whole(native, kMaxFileBytes);
    using result = psys::whole_read::result;
    if (got.what == result::none) {
        if (known) known->Saw(path, nullptr);
        return nullptr;
    }
    if (got.what == result::failed) {
        GxWriteErrorLog(u"%s/ファイルを読み込めませんでした。読み込めるまで置き換えません(%s:%s)\n", who, path,
                        GxFromUtf8(std::strerror(got.error)));
        return unread();
    }
    if (got.what != result::read) {
        GxWriteErrorLog(u"%s/ファイルを読み込めませんでした(%s)\n", who, path);
        if (notRead) *notRead = true;
        return refuse();
    }
    if (known) known->ClearNotRead(path);
    u8* data = buffer->Alloc(u32(got.bytes.size()));
    if (!got.bytes.empty()) std::memcpy(data, got.bytes.data(), got.bytes.size());
    if (known && !seenMark.empty() && psys::same_file(status, got.status)) known->Saw(path, &got.status, seenMark);
    else if (known) known->SawRead(path, got.status, psys::mark_of_bytes(got.bytes.data(), got.bytes.size()));
    got.bytes = {};
    // Nothing in it to load: a file all the same, kept by the write over it.
    if (buffer->GetSize() == 0) {
        GxWriteErrorLog(u"%s/ファイルが空です(%s)\n", who, path);
        return refuse();
    }
    std::unique_ptr<GxContentReaderBase> reader;
    const char* magic = binaryMagic;
    if (textMagic && buffer->GetHeadByte() == 'T') {
        reader = std::make_unique<GxContentTextReader>(*buffer, true);
        magic = textMagic;
    } else {
        reader = std::make_unique<GxContentBinaryReader>(*buffer, true);
    }
    reader->SetSourceName(path);
    u32 version = 0;
    if (!reader->ReadHeader(magic, &version)) return refuse();
    return reader;
}

namespace {
bool CheckCount(GxContentReaderBase& reader, const char* name, u32 minBytes, const GxChar* who, u32 n, u32* count) {
    if (u64(n) * minBytes > reader.GetRemainingBytes()) {
        GxWriteErrorLog(u"%s/要素数が不正です(%S:%u)\n", who, name, n);
        return false;
    }
    *count = n;
    return true;
}
} // namespace

bool GxPersistFile::ReadCount(GxContentReaderBase& reader, const char* name, u32 minBytes, const GxChar* who,
                              u32* count) {
    *count = 0;
    u32 n = 0;
    return reader.Read(name, &n) && CheckCount(reader, name, minBytes, who, n, count);
}

bool GxPersistFile::ReadListBegin(GxContentReaderBase& reader, const char* name, u32 minBytes, const GxChar* who,
                                  u32* count) {
    *count = 0;
    u32 n = 0;
    return reader.ReadListBegin(name, &n) && CheckCount(reader, name, minBytes, who, n, count);
}

bool GxPersistFile::SkipToEnd(GxContentReaderBase& reader, u32 beginCode, u32 endCode) {
    u32 depth = 0;
    for (;;) {
        const u32 code = reader.PeekValueType();
        // The binary forms answer 255 at the end, the text form 0.
        if (code == kGxValEndOfData || code == 0) return false;
        if (code == endCode && depth == 0) return reader.SkipValue();
        if (code == beginCode) ++depth;
        else if (code == endCode) --depth;
        if (!reader.SkipValue()) return false;
    }
}
