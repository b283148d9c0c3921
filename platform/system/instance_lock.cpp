#include "platform/system/instance_lock.h"

#include "platform/system/file_system.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace psys {
namespace {

// The longest file name most Linux file systems take, in bytes.
constexpr size_t kNameMax = 255;
// Room left for the title when it has to be cut: its hash and the ending.
constexpr size_t kCutTitleMax = 200;
// How many times the lock file is looked for anew when another copy
// replaced it meanwhile.
constexpr int kTries = 4;
// How long a copy that holds the lock file waits for one that holds its
// next name to finish or give up (a few calls), in milliseconds.
constexpr long kReplacerWaitMs = 200;
// How often an open of what stands at the lock file's name is tried, all
// told, where it fails for a reason that is no answer about what stands.
constexpr int kOpenTries = 4;
std::atomic<instance_lock_step_hook> g_hook{nullptr};

// 0, or the errno a test makes the call after the step fail with.
int step(const char* what, const std::string& path) {
    const instance_lock_step_hook hook = g_hook.load();
    return hook ? hook(what, path) : 0;
}

// The call, unless the test's hook fails it (-1, errno set) at that step.
template <class Call>
int stepped(const char* what, const std::string& path, Call call) {
    if (const int refused = step(what, path)) {
        errno = refused;
        return -1;
    }
    return call();
}

uint64_t fnv1a(const std::string& s) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// ---- the title's lock ---------------------------------------------------------

// Whether only this user can make files in the folder: its owner, and no
// one else may write into it. why says what is wrong otherwise.
bool own_folder(const std::string& dir, std::string* why) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        *why = dir + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) {
        *why = dir + ": not a folder of this user's own";
        return false;
    }
    return true;
}

// The folder for the title's lock; "" with why set when there is none.
std::string lock_folder(std::string* why) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string runtime_why;
    if (runtime && *runtime == '/' && own_folder(runtime, &runtime_why)) return runtime;
    std::string cache;
    if (const char* c = std::getenv("XDG_CACHE_HOME"); c && *c == '/') cache = c;
    else if (const char* home = std::getenv("HOME"); home && *home == '/') cache = std::string(home) + "/.cache";
    if (cache.empty()) {
        *why = runtime_why.empty() ? "no runtime, cache or home folder" : runtime_why;
        return {};
    }
    // Made for this user alone, or, by root in another user's home (sudo -E),
    // for that user; one that stands already is checked as it is.
    make_folder(cache, true);
    const std::string dir = cache + "/quillon";
    make_folder(dir, true);
    return own_folder(dir, why) ? dir : std::string();
}

// ---- who holds a lock -----------------------------------------------------------

// Who holds the flock on a file or folder of the save folder, as one look
// finds it; each answer graver than the one before.
enum class holders {
    none,          // nobody: this process took it (where it could open it), or
                   // /proc lists nobody where it would list every holder
    gone,          // only takers that have ended (a zombie too; whoever has
                   // their pid now): the lock lives on only in a descriptor
                   // someone else kept, no copy's
    not_counting,  // running processes, none of which counts in the folder
    unseen,        // perhaps nobody: this process may not try the flock, and
                   // /proc may leave a holder out, or cannot name this file
                   // system's locks at all
    unknown,       // perhaps a copy: held, by a holder no start can judge
                   // (hidden, in another pid namespace, of ids this user
                   // namespace cannot tell, on another machine, or none /proc
                   // shows), or one this start may not see hold it
    counts,        // a process that counts in the folder
};

// pid namespaces have one first namespace, whose /proc/self/ns/pid always
// has this inode number.
constexpr ino_t kFirstPidNamespace = 0xEFFFFFFCu;

// What a start knows for judging holders in a save folder: its rules, and
// how far /proc can tell who holds what.
struct judging {
    access_rules rules;
    // The lock file's path, as the steps name it.
    std::string file;
    // /proc speaks of this process's own pid namespace: the pids it gives
    // are the ones kill() takes.
    bool ours = false;
    // That namespace is the first: /proc/locks lists every flock taken on
    // this machine, by its taker's pid, also where the taker has ended
    // (another namespace's /proc leaves out those taken outside it, and
    // those whose taker has ended).
    bool whole = false;
    // Its lines can be matched to the folder's files: the file system is one
    // whose flocks /proc/locks names by the device and inode stat gives
    // (ext2/3/4, xfs, f2fs, tmpfs, ramfs, FAT, exFAT, NFS and FUSE). On
    // others (btrfs, whose subvolumes stat numbers apart from the device the
    // locks name; overlayfs) no holder can be found, and a held lock cannot
    // be judged.
    bool matched = false;
    // NFS, and FUSE, whose server may keep a flock for other machines too:
    // one another machine holds is listed by no /proc here.
    bool network = false;
    // This process's name, as judge() reads it ("" where it cannot).
    std::string name;
};

// A process as its ids judge it: whether it may be a copy that counts, and
// its real user; and its name, as anyone may read it: the "Name:" line of
// its status, the name it was started by (its file's, or a link's it was
// started through; cut at 15 bytes), which every copy started by that name
// shares and only a process itself changes.
struct ids_judged {
    holders who = holders::unknown;
    unsigned uid = credentials::kNoUser;
    std::string name = {};
};

// The holder with that pid (as /proc gives it), judged by its real user and
// groups as this process's user namespace numbers them (not its effective
// ones: a reader waiting at su's prompt is no root, nor is one inside
// `unshare -r`), by the one rule of who counts; one that has ended (a
// zombie too: its locks live only in what others kept) is no copy.
ids_judged judge(long pid, const judging& j) {
    FILE* status = pid > 0 ? std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "re") : nullptr;
    if (!status) {
        // Gone from this pid namespace, as kill() and /proc both say; hidden
        // (hidepid), or of another namespace, it may run.
        return {j.ours && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH ? holders::gone : holders::unknown};
    }
    credentials who;
    bool ended = false;
    std::string name;
    char line[4096];
    while (std::fgets(line, sizeof line, status)) {
        unsigned real;
        char state = 0;
        if (std::strncmp(line, "Name:", 5) == 0) {
            name = line;
        } else if (std::sscanf(line, "State: %c", &state) == 1) {
            ended = state == 'Z' || state == 'X';
        } else if (std::sscanf(line, "Uid: %u", &real) == 1) {
            who.uid = real;
        } else if (std::sscanf(line, "Gid: %u", &real) == 1) {
            who.groups.push_back(real);
        } else if (std::strncmp(line, "Groups:", 7) == 0) {
            const char* p = line + 7;
            char* end;
            for (unsigned long id = std::strtoul(p, &end, 10); end != p; id = std::strtoul(p, &end, 10)) {
                who.groups.push_back(unsigned(id));
                p = end;
            }
        }
    }
    std::fclose(status);
    const judged in = judge_in_folder(j.rules, who);
    return {ended                            ? holders::gone
            : in == judged::counts           ? holders::counts
            : in == judged::does_not_count   ? holders::not_counting
                                             : holders::unknown,
            who.uid, name};
}

judging judging_in(const std::string& folder, const std::string& file, bool* rules_read) {
    judging j;
    *rules_read = access_rules_of(folder, &j.rules);
    j.file = file;
    char link[32] = {};
    const ssize_t n = ::readlink("/proc/self", link, sizeof link - 1);
    j.ours = n > 0 && std::strtol(link, nullptr, 10) == long(::getpid());
    struct stat ns {};
    j.whole = j.ours && ::stat("/proc/self/ns/pid", &ns) == 0 && ns.st_ino == kFirstPidNamespace;
    j.name = judge(std::strtol(link, nullptr, 10), j).name;
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) == 0) {
        switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969:      // NFS
        case 0x65735546:  // FUSE
            j.network = true;
            [[fallthrough]];
        case 0xEF53:      // ext2, ext3, ext4
        case 0x58465342:  // xfs
        case 0xF2F52010:  // f2fs
        case 0x01021994:  // tmpfs
        case 0x858458F6:  // ramfs
        case 0x4D44:      // FAT
        case 0x2011BAB0:  // exFAT
            j.matched = true;
            break;
        default: break;
        }
    }
    return j;
}

// A file as /proc/locks names it: its device and inode.
using lock_key = std::pair<uint64_t, uint64_t>;
lock_key key_of(const struct stat& st) { return {uint64_t(st.st_dev), uint64_t(st.st_ino)}; }

// A flock's line, of /proc/locks or after "lock:" in a process's fdinfo:
// "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10953057 0 EOF"; one waiting has
// "->" before its kind, and holds nothing yet.
bool flock_line(const char* line, long* pid, lock_key* file) {
    const char* p = std::strchr(line, ':');
    char kind[16], mode[16], access[16];
    unsigned major, minor;
    unsigned long long inode;
    if (!p || std::sscanf(p + 1, " %15s %15s %15s %ld %x:%x:%llu", kind, mode, access, pid, &major, &minor, &inode) !=
                  7 ||
        std::strcmp(kind, "FLOCK") != 0)
        return false;
    *file = {uint64_t(makedev(major, minor)), uint64_t(inode)};
    return true;
}

// /proc/locks as one read found it: who took each flock that stands, by
// file, each taker judged once while the read stands (a stranger may list
// thousands of them, most long gone). A line names the flock's taker, and
// the kernel gives that pid to a new process once the taker has ended,
// while a descriptor someone kept still holds the flock. A copy takes its
// lock itself and keeps that descriptor, so a listed taker that counts is
// taken for a holder only where one of its own descriptors holds that
// flock, as its fdinfo shows (the kernel lists there the locks held through
// that very open file): else it is gone, whoever has its pid now (this
// start too, its launcher, any process of root's). Where this process may
// not look at its descriptors (another user's, this one not root, or one
// that may not be dumped), its name says whether it is a copy of the game at
// all: one that is not (root's daemon or cron job, the player's agent)
// holds nothing of a copy's, and a copy cannot be judged: but where it runs
// as the owner of the file it is listed for, which would count it though
// its file does not (a member removed from the group, whose copy still has
// it), since a process of that user counts only where that user may make
// files in the folder anyway.
class lock_table {
public:
    explicit lock_table(const judging& j) : j_(j) {}

    // Reads /proc/locks anew, the test's step "locks" before; where it cannot
    // be read (or cannot name this file system's locks), every look is unseen.
    void read() {
        takers_.clear();
        seen_.clear();
        read_ = true;
        readable_ = false;
        if (!j_.matched) return;
        step("locks", j_.file);
        FILE* locks = std::fopen("/proc/locks", "re");
        if (!locks) return;
        readable_ = true;
        char line[512];
        long pid;
        lock_key file;
        while (std::fgets(line, sizeof line, locks))
            if (flock_line(line, &pid, &file)) takers_[file].push_back(pid);
        std::fclose(locks);
    }
    // The next look reads it anew.
    void forget() { read_ = false; }
    bool read_yet() const { return read_; }
    // Whether the read lists a flock on what st names.
    bool lists(const struct stat& st) const { return takers_.count(key_of(st)) != 0; }

    // Who holds the flock on what st names, as the read lists it: the gravest
    // of its takers' judgements, none where it lists nobody.
    holders of(const struct stat& st) {
        if (!readable_) return holders::unseen;
        const auto listed = takers_.find(key_of(st));
        holders found = holders::none;
        if (listed == takers_.end()) return found;
        for (long pid : listed->second) {
            found = std::max(found, holder(pid, st));
            if (found == holders::counts) break;
        }
        return found;
    }

private:
    struct process {
        ids_judged ids;
        bool looked = false;     // its descriptors read
        bool may_look = false;   // this process may read them
        std::set<lock_key> held; // the files it holds a flock on through them
    };

    holders holder(long pid, const struct stat& st) {
        auto at = seen_.find(pid);
        if (at == seen_.end()) {
            process first;
            first.ids = judge(pid, j_);
            at = seen_.emplace(pid, std::move(first)).first;
        }
        process& p = at->second;
        if (p.ids.who != holders::counts) return p.ids.who;
        if (!p.looked) look_at_descriptors(pid, &p);
        if (p.held.count(key_of(st))) return holders::counts;
        // Descriptors it may not read: by its name, no copy of the game (where
        // this process's own name could be read) holds nothing of a copy's.
        if (p.may_look || (!j_.name.empty() && p.ids.name != j_.name)) return holders::gone;
        return S_ISREG(st.st_mode) && p.ids.uid == st.st_uid ? holders::counts : holders::unknown;
    }

    static void look_at_descriptors(long pid, process* p) {
        p->looked = true;
        const std::string dir = "/proc/" + std::to_string(pid) + "/fdinfo";
        DIR* fds = ::opendir(dir.c_str());
        // Ended since: it holds nothing.
        p->may_look = fds || errno == ENOENT || errno == ESRCH;
        if (!fds) return;
        while (const dirent* e = ::readdir(fds)) {
            if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
            FILE* info = std::fopen((dir + "/" + e->d_name).c_str(), "re");
            // Closed since, or the process ended: nothing held there. Any
            // other failure leaves what it holds untold.
            if (!info && errno != ENOENT && errno != ESRCH) p->may_look = false;
            if (!info) continue;
            char line[512];
            long taker;
            lock_key file;
            while (std::fgets(line, sizeof line, info))
                if (std::strncmp(line, "lock:", 5) == 0 && flock_line(line + 5, &taker, &file)) p->held.insert(file);
            std::fclose(info);
        }
        ::closedir(fds);
    }

    const judging& j_;
    bool read_ = false, readable_ = false;
    std::map<lock_key, std::vector<long>> takers_;
    std::map<long, process> seen_;
};

// One look at who holds a flock, and, where the look itself failed (the
// flock's own failure: ENOLCK where the file system has no locks), why.
struct holding {
    holders who = holders::unknown;
    int error = 0;
};

// Who holds the flock on what st names, open on fd (or -1 where this process
// may not open it): the one answer for the folder and for what stands at
// the lock's names (through look_at). Where fd is open and nobody holds it,
// this process holds it after. /proc/locks is read anew where the flock
// fails on a file the read standing does not list (taken since), and always
// where fresh.
holding held_by(int fd, const struct stat& st, lock_table& table, bool fresh, const judging& j) {
    // A holder may let go between the flock and the look at /proc: one look
    // more.
    for (int look = 0; look < 2; ++look) {
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) return {holders::none};
        if (fd >= 0 && errno != EWOULDBLOCK) return {holders::unknown, errno};
        step("held", j.file);
        if (fresh || !table.read_yet() || (fd >= 0 && !table.lists(st))) table.read();
        holders listed = table.of(st);
        // Nobody listed: free only where /proc lists every holder there is,
        // and this process could not try the flock itself.
        if (listed == holders::none && (!j.whole || j.network)) listed = holders::unseen;
        // Where the flock failed, someone holds it, seen or not.
        if (listed == holders::unseen && fd >= 0) listed = holders::unknown;
        if (listed != holders::none) return {listed};
        if (fd < 0) return {holders::none};
    }
    return {holders::unknown};
}

// Why a copy runs without the save folder's lock.
constexpr const char* kNotReplaced = "could not be replaced";
constexpr const char* kNoExchange = "could not be replaced: names cannot be exchanged on this file system";
constexpr const char* kUnlisted = "its folder's names could not be read";
constexpr const char* kNotOpenToAll = "not open to every user who counts in the folder";
constexpr const char* kOpenWider = "open to users who do not count in the folder";
constexpr const char* kNextStands = "another file stands at its next name";
constexpr const char* kNotPutBack = "another file stood at its name when it was replaced, and could not be put back";
constexpr const char* kTheirs = "not the player's lock, and held by a process that does not count in the folder";
constexpr const char* kNotPlayers = "not the player's lock";
constexpr const char* kOpenToOthers = "open to users who do not count in the folder and named elsewhere too";
constexpr const char* kUnjudged = ", and held by a process this copy cannot judge";
constexpr const char* kUnseen = ", and this copy cannot see whether anyone holds it";
constexpr const char* kChanging = "another file stood at its name at every look";
constexpr const char* kNextChanging = "another start made or removed its next name at every look";

// What a start may do beside what stands at one of the lock's names (the
// lock file, its next name, and the old file again just before its rename):
// the one table every look goes by.
enum class verdict {
    hold,     // the player's lock file, which nobody held: this process holds
              // it now
    replace,  // no copy's lock: a link, a FIFO, a folder; a file nobody holds
              // but takers that have ended; the player's file held only by
              // processes that do not count: replaced, a next name removed,
              // where this process may. With a reason (a second name of a
              // file users who do not count may open, held by a holder no
              // start can judge), the start runs without the lock for it,
              // and such a next name stays.
    leave,    // no lock of the player's, held by a running process not seen
              // to count, or perhaps held where no start can see: it may be
              // that process's own copy's lock, by its view of whose the
              // file is (root's copy counts no one else in root's folder
              // with the sticky bit), so it is never taken, and the start
              // runs without the lock
    refuse,   // a copy that counts may hold it
    failed,   // the look itself failed
};

struct finding {
    finding(verdict may_, std::string why_ = {}) : may(may_), why(std::move(why_)) {}
    verdict may;
    std::string why;  // leave and failed; replace where the start then runs without the lock
};

// Whether someone who does not count in the folder may open the file
// (fd, else the name path where this process may not open it) for reading
// or writing, by the mode or by the access list, its owner left aside: no
// start of this release makes such a file where the file system can narrow
// it, and only such a file of another user's may a user link (the kernel's
// protected_hardlinks). One whose ids this user namespace cannot tell may be
// anyone, and is not taken for one who does not count.
bool open_to_others(int fd, const std::string& path, const struct stat& st, const judging& j) {
    access_rules file;
    struct stat again {};
    if (fd >= 0 ? !access_rules_of(fd, &file)
                : !access_rules_of(path, &file) || ::lstat(path.c_str(), &again) != 0 || again.st_ino != st.st_ino ||
                      again.st_dev != st.st_dev)
        return false;
    for (const access_entry& e : file.entries) {
        if (e.tag == access_entry::owner || (e.perm & 6) == 0) continue;
        credentials who;
        if (e.tag == access_entry::user) who = credentials_of_user(e.id);
        else if (e.tag != access_entry::other) who.groups = {e.id};
        if ((may(file, who, 4) || may(file, who, 2)) && judge_in_folder(j.rules, who) == judged::does_not_count)
            return true;
    }
    return false;
}

// The verdict on what stands (st) at path, open on fd where this process
// may open it. Only a regular file is a lock. A held file is judged by its
// holders: one a process that counts holds is that copy's lock, whoever's
// the file is (a member the group database no longer lists still counts
// through the group his process has). A second name of a file that users
// who do not count may open, held by a holder no start can judge, may be
// one of theirs held through the name he linked it by: it refuses no start.
finding look_at(int fd, const std::string& path, const struct stat& st, const judging& j, lock_table& table,
                bool fresh) {
    if (!S_ISREG(st.st_mode)) return {verdict::replace};
    const holding h = held_by(fd, st, table, fresh, j);
    if (h.error != 0) return {verdict::failed, std::strerror(h.error)};
    const judged owner = owner_judged(j.rules, st.st_uid, st.st_gid);
    const bool players = owner == judged::counts;
    // One whose owner cannot be told, in a folder where only those who count
    // may make files, may be a copy's.
    const bool copys = players || (owner == judged::cannot_tell && j.rules.known && !j.rules.sticky);
    const std::string seen = h.who == holders::unseen ? kUnseen : kUnjudged;
    switch (h.who) {
    case holders::none: return {fd >= 0 && players ? verdict::hold : verdict::replace};
    case holders::gone: return {verdict::replace};
    case holders::not_counting: return players ? finding{verdict::replace} : finding{verdict::leave, kTheirs};
    case holders::unseen:
    case holders::unknown:
        if (!copys) return {verdict::leave, kNotPlayers + seen};
        if (st.st_nlink > 1 && open_to_others(fd, path, st, j)) return {verdict::replace, kOpenToOthers + seen};
        return {verdict::refuse};
    case holders::counts: break;
    }
    return {verdict::refuse};
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the name path still names the file st was taken of.
bool names(const std::string& path, const struct stat& st) {
    struct stat at {};
    return ::lstat(path.c_str(), &at) == 0 && same_file(at, st);
}

bool names(const std::string& path, int fd) {
    struct stat open {};
    return ::fstat(fd, &open) == 0 && names(path, open);
}

// ---- the save folder's lock file -------------------------------------------------

// The name a copy that replaces the file st was taken of holds first, so
// that copies replace it one at a time.
std::string next_name(const std::string& path, const struct stat& st) {
    return path + "." + std::to_string(uint64_t(st.st_dev)) + "-" + std::to_string(uint64_t(st.st_ino)) + ".next";
}

// What stands at a name, opened (for reading and writing where it may be,
// else for reading; -1 where this process may not open it), never through a
// link and never waiting on a FIFO. An open that fails tells nothing of what
// stands, but where nothing does (ENOENT) or this user may not open it
// (EACCES): it is tried again, at once where a signal cut it (EINTR), else
// where a look at the name finds a regular file there (EIO, ESTALE, as a
// network folder's server may give once); -1 with errno where it still
// fails. The test's step is the one before each try (at the lock file's
// path, which the steps name).
int open_standing(const std::string& path, const char* what, const std::string& lock) {
    for (int turn = 1;; ++turn) {
        const int fd = stepped(what, lock, [&] {
            const int rw = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
            if (rw >= 0 || errno != EACCES) return rw;
            return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        });
        const int error = errno;
        if (fd >= 0 || error == ENOENT || error == EACCES || turn >= kOpenTries) return fd;
        struct stat st {};
        if (error != EINTR && ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            errno = error;
            return fd;
        }
    }
}

// A descriptor closed when this goes.
struct open_file {
    explicit open_file(int fd_) : fd(fd_) {}
    ~open_file() {
        if (fd >= 0) ::close(fd);
    }
    open_file(const open_file&) = delete;
    open_file& operator=(const open_file&) = delete;
    int fd;
};

// What a start finds at a next name.
struct next_found {
    enum kind { clear, replacer, stays, nobodys };
    next_found(kind what_ = clear, std::string why_ = {}) : what(what_), why(std::move(why_)) {}
    kind what;
    std::string why;  // stays and nobodys
};

// Looks at a next name (lock: what stands at the lock file's name, the file
// it is the next name of or not). A copy makes its next name itself, so
// only a regular file of someone who counts (or whose owner cannot be told)
// may be a copy's: one that replaces the lock file holds it, and one killed
// just after its exchange left there what came back, which may be another
// copy's lock file. Such a file that nobody holds goes where this process
// may remove it, while it holds the flock it judged it free by: a copy that
// made it a moment ago and has not locked it yet then cannot, or finds its
// name gone, and looks at the lock file again. What this process cannot
// hold (it may not open it), or what someone it cannot judge holds, is never
// removed. Anything else there is no copy's (nobodys): a link, a FIFO, a
// socket, which hold nothing and go where this process may remove them
// (not a folder); a file of someone who does not count, never waited on,
// opened or removed, but where a process seen to count holds it (a member
// removed from the group, whose file no longer counts).
next_found look_at_next(const std::string& next, const struct stat& lock, const judging& j, lock_table& table) {
    using enum next_found::kind;
    const auto found = [&](auto what, const std::string& why) { return next_found{what, next + ": " + why}; };
    struct stat st {};
    if (stepped("look next", j.file, [&] { return ::lstat(next.c_str(), &st); }) != 0)
        return errno == ENOENT ? next_found{} : found(stays, std::strerror(errno));
    // A second name of the lock file itself (a hard link anyone who may open
    // it can make) is no replacer's: each makes its next name fresh.
    const bool second_name = same_file(st, lock);
    // A regular file that may be a copy's: none of someone who does not count.
    const auto copys = [&](const struct stat& at) {
        return S_ISREG(at.st_mode) && owner_judged(j.rules, at.st_uid, at.st_gid) != judged::does_not_count;
    };
    if (S_ISREG(st.st_mode) && !second_name && !copys(st)) {
        if (!table.read_yet()) table.read();
        return table.of(st) == holders::counts ? next_found{replacer} : found(nobodys, kNotPlayers);
    }
    const open_file n(S_ISREG(st.st_mode) ? open_standing(next, "open next", j.file) : -1);
    const int open_error = n.fd >= 0 ? 0 : errno;
    // Opened as it stands now: another's file may have taken the name since.
    if (n.fd >= 0 && ::fstat(n.fd, &st) == 0 && !second_name && !copys(st)) return found(nobodys, kNotPlayers);
    const finding f = second_name || !S_ISREG(st.st_mode) ? finding{verdict::replace}
                                                           : look_at(n.fd, next, st, j, table, false);
    switch (f.may) {
    case verdict::refuse: return {replacer};
    case verdict::leave:
    case verdict::failed: return found(stays, f.why);
    case verdict::replace:
        if (!f.why.empty()) return found(stays, f.why);
        break;
    case verdict::hold: break;
    }
    // Whoever made it (a copy a moment ago, which then replaces the lock
    // file alone), one this process could not open stays.
    if (n.fd < 0 && S_ISREG(st.st_mode) && !second_name) return found(stays, std::strerror(open_error));
    step("leftover", j.file);
    if (::unlink(next.c_str()) != 0 && errno != ENOENT)
        return found(S_ISREG(st.st_mode) ? stays : nobodys, std::strerror(errno));
    step("removed", j.file);
    return {};
}

// How a fresh file at next took the name path: exchanged with what stood
// there (now at next), put where nothing stood (only while nothing does),
// not at all where names cannot be exchanged and something stands there
// (kept), or not at all for another reason (errno says why: EEXIST where
// something came to stand there meanwhile). On a file system that cannot
// exchange names (NFS, most FUSE ones) what stands is never replaced: a
// rename would replace what stands in that instant, which may be another
// start's fresh lock file. The fresh file is moved without replacing, or,
// where the file system cannot do that, linked, each only while nothing
// stands at the name; where it can do neither (exfat-fuse, fusefat), not
// at all.
enum class moved { exchanged, put, kept, failed };

bool cannot_exchange(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

moved put_in_place(const std::string& next, const std::string& path) {
    if (stepped("exchange", path, [&] {
            return ::renameat2(AT_FDCWD, next.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
        }) == 0)
        return moved::exchanged;
    const bool exchanges = !cannot_exchange(errno);
    if (exchanges && errno != ENOENT) return moved::failed;
    const auto nothing_replaced = [&] { return !exchanges && errno == EEXIST ? moved::kept : moved::failed; };
    if (stepped("put", path, [&] {
            return ::renameat2(AT_FDCWD, next.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
        }) == 0)
        return moved::put;
    if (!cannot_exchange(errno)) return nothing_replaced();
    if (stepped("put", path, [&] { return ::link(next.c_str(), path.c_str()); }) != 0) return nothing_replaced();
    ::unlink(next.c_str());
    return moved::put;
}

// The folder's names (lock: the lock file, as the steps name it). A listing
// that fails for no answer about the folder (a signal's EINTR; EIO or
// ESTALE, as a network folder's server may give once) is tried again, as
// the lock file's open is; the test's step "list" comes before each try.
bool names_in(const std::string& folder, const std::string& lock, std::vector<std::string>* names) {
    for (int turn = 1;; ++turn) {
        if (stepped("list", lock, [&] { return list_folder(folder, names) ? 0 : -1; }) == 0) return true;
        if ((errno != EINTR && errno != EIO && errno != ESTALE) || turn >= kOpenTries) return false;
    }
}

// Whether name is a next name of the save folder's lock file, of any file.
bool is_next_name(const std::string& name) {
    const std::string lock = std::string(instance_lock::kFolderLockName) + ".", ending = ".next";
    return name.size() > lock.size() + ending.size() && name.starts_with(lock) && name.ends_with(ending);
}

// One start on the save folder's lock file: its looks, each of which does
// what the verdict on what it saw allows, and the one place (outcome) that
// says what they come to.
class folder_start {
public:
    folder_start(std::string folder, const judging& j, lock_table& table)
        : folder_(std::move(folder)), file_(j.file), j_(j), table_(table) {}
    ~folder_start() { forget(); }
    folder_start(const folder_start&) = delete;
    folder_start& operator=(const folder_start&) = delete;

    enum class result { alone, refused, without };

    // Looks at the lock file anew while another copy replaced it meanwhile.
    result run() {
        look_result last = look_result::again;
        for (int tries = 0; tries < kTries && last == look_result::again; ++tries) last = look();
        return outcome(last);
    }
    // The lock file it holds (-1: none), handed to the caller.
    int take() { return std::exchange(held_, false) ? std::exchange(fd_, -1) : -1; }
    const std::string& why() const { return why_; }
    const std::vector<std::string>& standing() const { return standing_; }

private:
    enum class look_result { done, again, refused };

    // The one place: refused where a look found a copy that may hold the
    // lock; alone only where it holds a lock file open to everyone who counts
    // and no one else and no look found a reason not to count itself alone;
    // else without the lock, holding what it holds (copies that open it
    // still see it), with the first reason found.
    result outcome(look_result last) {
        if (last == look_result::refused) {
            // A lock file this start put at the name goes with it, as a
            // refused start changes nothing else: left in a folder others
            // share, one of the player's would keep their starts from the
            // lock. Held, no other start takes it meanwhile.
            if (held_ && made_ && names(file_, fd_)) ::unlink(file_.c_str());
            forget();
            return result::refused;
        }
        if (last == look_result::again) without(again_);
        if (!held_) forget();
        if (held_ && why_.empty()) {
            const reach_fit fit = folder_reach_fit(fd_, folder_);
            if (fit.reaches && !fit.wider) return result::alone;
            // Where the file system cannot narrow a mode (FAT) it reaches
            // further, whatever this copy gave it.
            without(fit.reaches ? kOpenWider : kNotOpenToAll);
        }
        return result::without;
    }

    // Why this copy runs without the lock, where no reason was found before
    // (standing: the files at the lock's names that stay, where that is
    // why); the look is done.
    look_result without(std::string why, std::vector<std::string> standing = {}) {
        if (why_.empty()) why_ = std::move(why), standing_ = std::move(standing);
        return look_result::done;
    }

    // A look cut short by another start or by someone putting files there,
    // which says what came in between should every look be cut short so.
    look_result again(const char* why) {
        again_ = why;
        return look_result::again;
    }

    void forget() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        held_ = false;
    }

    // Opens and looks at what stands at the lock file's name (made, with the
    // folder's reach, where nothing stands), and takes, keeps or replaces it
    // as the verdict allows; what it then holds it counts only once no copy
    // holds a next name in the folder.
    look_result look() {
        const look_result took = take_or_replace();
        return took == look_result::done && held_ ? meet_replacers() : took;
    }

    look_result take_or_replace() {
        forget();
        // Made where nothing stands: a make that fails for no answer about
        // what stands (EINTR, EIO, ESTALE) is tried again, as the open of
        // what stands is; what still fails leaves the start without the
        // lock, said.
        int open_error = 0;
        for (int turn = 1;; ++turn) {
            fd_ = stepped("open", file_, [&] {
                return ::open(file_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
            });
            open_error = fd_ >= 0 ? 0 : errno;
            if (fd_ >= 0 || open_error == EEXIST || open_error == ENOENT || open_error == EACCES || turn >= kOpenTries)
                break;
        }
        made_ = fd_ >= 0;
        if (!made_ && open_error == EEXIST) {
            fd_ = open_standing(file_, "open", file_);
            open_error = fd_ >= 0 ? 0 : errno;
        }
        if (fd_ < 0) {
            if (open_error == ENOENT) return again(kChanging);
            if (::lstat(file_.c_str(), &st_) != 0) return without(std::strerror(errno == ENOENT ? open_error : errno));
            // A link, a folder or a socket is no copy's lock and is replaced
            // (a folder cannot be); a regular file this user may not open is
            // judged by /proc alone.
            if (S_ISREG(st_.st_mode) && open_error != EACCES) return without(std::strerror(open_error));
        } else {
            ::fstat(fd_, &st_);
            if (made_) give_folder_reach(fd_, folder_);
            if (S_ISREG(st_.st_mode)) step("opened", file_);
        }
        const finding f = look_at(fd_, file_, st_, j_, table_, true);
        switch (f.may) {
        case verdict::refuse: return look_result::refused;
        case verdict::leave:
        case verdict::failed: return without(f.why);
        case verdict::replace:
            without(f.why);
            step("judged", file_);
            return replace(false);
        case verdict::hold: break;
        }
        // Held: still the file at the name (a copy may have put its own there
        // since the open).
        if (!names(file_, fd_)) return again(kChanging);
        held_ = true;
        // One that reaches further or not far enough is replaced by a fresh
        // one, so that no descriptor someone kept from before holds the lock;
        // not while a copy about to replace it holds its next name.
        const reach_fit fit = folder_reach_fit(fd_, folder_);
        if (fit.reaches && !fit.wider) return look_result::done;
        const look_result waited = meet_replacers();
        return waited == look_result::done ? replace(true) : waited;
    }

    // While this copy holds the lock file, a copy that replaces it holds its
    // next name until its own file stands at the name: waited for a little.
    // So is one at the next name of any other file: a copy killed just after
    // its exchange leaves there what came back, which may be another copy's
    // fresh lock file, held while that copy runs; it refuses the start. What
    // is no copy's keeps no copy from anything here (but from replacing the
    // file it is the next name of: replace). The folder's names are read for
    // them; where they cannot be, this copy cannot count itself alone. Each
    // pass reads /proc/locks once at most, anew: a replacer that finished is
    // seen to.
    look_result meet_replacers() {
        const auto start = std::chrono::steady_clock::now();
        for (bool waiting = true; waiting;) {
            waiting = false;
            std::vector<std::string> listed;
            if (!names_in(folder_, file_, &listed)) {
                without(kUnlisted + (": " + std::string(std::strerror(errno))));
                break;
            }
            table_.forget();
            for (const std::string& name : listed) {
                if (!is_next_name(name)) continue;
                step("waiting", file_);
                const std::string next = file_ + name.substr(std::strlen(instance_lock::kFolderLockName));
                const next_found n = look_at_next(next, st_, j_, table_);
                if (n.what == next_found::stays) without(kNextStands + (": " + n.why), {next});
                waiting = waiting || n.what == next_found::replacer;
            }
            if (!waiting) break;
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(kReplacerWaitMs))
                return look_result::refused;
            ::usleep(5000);
        }
        return names(file_, st_) ? look_result::done : again(kChanging);
    }

    // Puts a fresh lock file of the folder's reach in place of what stands
    // at the name (held by this copy where held), first holding its next
    // name, so that copies replace it one at a time.
    look_result replace(bool held) {
        const std::string next = next_name(file_, st_);
        int fd = -1;
        for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
            fd = ::open(next.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
            if (fd >= 0) break;
            if (errno != EEXIST) return without(kNotReplaced + (": " + next + ": " + std::strerror(errno)));
            // Its holder, where held, as it is now.
            table_.forget();
            const next_found n = look_at_next(next, st_, j_, table_);
            if (n.what == next_found::replacer) return look_result::refused;
            // What stands at the name stays too where this copy would not
            // replace it once the next name is cleared: one line names both.
            if (n.what == next_found::stays || n.what == next_found::nobodys)
                return without((n.what == next_found::stays ? kNotReplaced : kNextStands) + (": " + n.why),
                               S_ISDIR(st_.st_mode) || !at_hand(file_).movable ? std::vector{next, file_}
                                                                                : std::vector{next});
        }
        // Another start made it again meanwhile: the lock file is looked at
        // again.
        if (fd < 0) return again(kNextChanging);
        give_folder_reach(fd, folder_);
        step("next made", file_);
        // Until this copy locks it, another that finds it may take it for a
        // leftover and remove it: this copy then cannot lock it, or finds its
        // name gone, and looks at the lock file again.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !names(next, fd)) {
            ::close(fd);
            return again(kNextChanging);
        }
        step("next held", file_);
        const auto give_up = [&](look_result how) {
            if (names(next, fd)) ::unlink(next.c_str());
            ::close(fd);
            return how;
        };
        // Another copy put its file there first.
        if (!names(file_, st_)) return give_up(again(kChanging));
        // A process may have taken what this copy replaces since it was
        // judged (its holder let go meanwhile).
        if (!held) {
            const finding f = look_at(fd_, file_, st_, j_, table_, true);
            if (f.may == verdict::refuse) return give_up(look_result::refused);
            if (f.may == verdict::leave || f.may == verdict::failed) return give_up(without(f.why));
        }
        step("renaming", file_);
        if (!names(next, fd)) return give_up(again(kNextChanging));
        // A folder is never moved aside.
        if (S_ISDIR(st_.st_mode))
            return give_up(without(kNotReplaced + (": " + std::string(std::strerror(EISDIR))), {file_}));
        // The two names exchanged, not renamed over: the file judged may have
        // gone since, and another start's fresh lock file stand in its place.
        // What comes back at the next name is put back where it is not the
        // file judged, and the lock file looked at again.
        const moved m = put_in_place(next, file_);
        const int error = errno;
        if (m == moved::exchanged) step("exchanged", file_);
        // Where names cannot be exchanged, the file judged stays: this copy
        // runs without the lock beside it. Another file that took the name
        // since, or none where nothing can be put without replacing, is
        // looked at again.
        if (m == moved::kept && names(file_, st_)) {
            // Where the fresh file would reach no better (FAT), that is why.
            const reach_fit fresh = folder_reach_fit(fd, folder_);
            return give_up(!held || (fresh.reaches && !fresh.wider)
                               ? without(kNoExchange, {file_})
                               : without(fresh.reaches ? kOpenWider : kNotOpenToAll));
        }
        if (m == moved::kept || (m == moved::failed && (error == EEXIST || !anything_at(file_))))
            return give_up(again(kChanging));
        if (m == moved::failed)
            return give_up(without(kNotReplaced + (": " + std::string(std::strerror(error))), {file_}));
        if (m == moved::exchanged && !names(next, st_)) {
            if (::renameat2(AT_FDCWD, next.c_str(), AT_FDCWD, file_.c_str(), RENAME_EXCHANGE) == 0)
                return give_up(again(kChanging));
            // It stays where it is, and this copy holds what now stands at the name.
            without(kNotPutBack + (": " + std::string(std::strerror(errno))));
        } else if (m == moved::exchanged) {
            ::unlink(next.c_str());
        }
        forget();
        fd_ = fd;
        ::fstat(fd_, &st_);
        held_ = made_ = true;
        return look_result::done;
    }

    const std::string folder_, file_;
    const judging& j_;
    lock_table& table_;
    int fd_ = -1;         // what stands at the name, where it could be opened
    struct stat st_ {};   // what stands at the name
    bool held_ = false;   // fd_ is the lock file this copy holds
    bool made_ = false;   // and this start put it at the name
    std::string why_;     // the first reason not to count itself alone
    std::vector<std::string> standing_;  // the files at the lock's names it is about, where they stay
    const char* again_ = kChanging;  // why the last look was cut short
};

} // namespace

std::string instance_lock::path_for(const std::string& title_utf8, std::string* why) {
    std::string ignored;
    const std::string dir = lock_folder(why ? why : &ignored);
    if (dir.empty()) return {};
    const std::string ending = ".lock";
    std::string name;
    for (char c : title_utf8) name += (c == '/' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    if (name.empty() || name == "." || name == "..") name = "_" + name;
    if (name.size() + ending.size() > kNameMax) {
        // Cut on a character boundary, then tell titles apart by their hash.
        size_t cut = kCutTitleMax;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        char hash[20];
        std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(fnv1a(title_utf8)));
        name = name.substr(0, cut) + hash;
    }
    return dir + "/" + name + ending;
}

bool instance_lock::acquire(const std::string& title_utf8) {
    release();
    std::string why;
    const std::string path = path_for(title_utf8, &why);
    if (path.empty()) return failed(why);
    // Never blocks (a FIFO in its place) and never follows a planted link.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return failed(path + ": " + std::strerror(errno));
    // Only a file of this user's own is trusted to say the game runs: one
    // that someone else could hold would keep the player's game from
    // starting.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) {
        ::close(fd);
        return failed(path + ": not a regular file of this user's own");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? refused() : failed(path + ": " + std::strerror(err));
    }
    fd_ = fd;
    return true;
}

bool instance_lock::acquire_folder(const std::string& path) {
    release();
    // Named as the player knows it in what failure() says, whether or not
    // the caller closed it with a '/'.
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string file = (folder == "/" ? "" : folder) + "/" + kFolderLockName;

    bool rules_read = false;
    const judging j = judging_in(folder, file, &rules_read);
    if (!rules_read) return failed(folder + ": " + std::strerror(errno));
    lock_table table(j);

    // The folder: a copy holding it is refused the start, though its lock
    // file was removed or replaced since it began, where /proc shows that
    // its process holds it.
    // Anyone who may open the folder may lock it, so only a holder seen to
    // count refuses here; the lock file, which only those who count may
    // open, judges the rest. Not inherited by the programs the game starts
    // (an editor outlives it). Where its flock fails (no locks here; on NFS,
    // which takes an exclusive flock only on what is open for writing, at
    // every start), the lock file alone keeps a second copy out.
    const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
        struct stat st {};
        const holding h =
            ::fstat(folder_fd, &st) == 0 ? held_by(folder_fd, st, table, false, j) : holding{holders::unknown};
        if (h.who == holders::none) folder_fd_ = folder_fd;
        else ::close(folder_fd);
        if (h.who == holders::counts) return refused();
        // A process not seen to count (or that no start can judge) may, by
        // its own rule of who counts, be a copy of another player's, whose
        // lock file is not this copy's to see: the player's copy in root's
        // folder with the sticky bit, beside a start under sudo.
        others_hold_folder_ = h.who == holders::not_counting || (h.who == holders::unknown && h.error == 0);
    }

    folder_start start(folder, j, table);
    const folder_start::result result = start.run();
    if (result == folder_start::result::refused) return refused();
    fd_ = start.take();
    // Where others who may make files in the folder cannot open this copy's
    // lock file (root's, or the folder's owner's, in a folder with the sticky
    // bit), none of them could tell, once it has ended, that it holds
    // nothing: it goes with the copy.
    if (fd_ >= 0 && j.rules.sticky) file_ = file;
    if (result == folder_start::result::alone) return true;
    standing_ = start.standing();
    return failed(file + ": " + start.why());
}

bool instance_lock::refused() {
    release();
    busy_ = true;
    return false;
}

bool instance_lock::failed(std::string why) {
    busy_ = false;
    failure_ = std::move(why);
    return false;
}

void instance_lock::release() {
    busy_ = false;
    others_hold_folder_ = false;
    failure_.clear();
    standing_.clear();
    // Removed while still held: a start that opened it before then locks a
    // file no longer at the name, and looks again.
    if (fd_ >= 0 && !file_.empty() && names(file_, fd_)) {
        step("removing", file_);
        ::unlink(file_.c_str());
    }
    file_.clear();
    for (int* fd : {&fd_, &folder_fd_}) {
        if (*fd < 0) continue;
        ::flock(*fd, LOCK_UN);
        ::close(*fd);
        *fd = -1;
    }
}

void set_instance_lock_step_hook(instance_lock_step_hook hook) { g_hook.store(hook); }

} // namespace psys
