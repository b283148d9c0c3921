#pragma once
// One running copy per game and per save folder: locks held for the life of
// the process, exclusive flocks that the operating system drops when the
// process ends, however it ends, so that a lock file left behind by a
// process that is gone never blocks a start.
#include <string>
#include <vector>

namespace psys {

class instance_lock {
public:
    instance_lock() = default;
    ~instance_lock() { release(); }
    instance_lock(const instance_lock&) = delete;
    instance_lock& operator=(const instance_lock&) = delete;

    // The title's lock: a file named after the title in a folder only this
    // user can make files in ($XDG_RUNTIME_DIR, else the user's cache
    // folder; path_for). True once held. False when a process holds it
    // (busy()), or when it cannot be taken or trusted, for instance in a
    // folder that cannot be written, or where a file that is not this
    // user's own regular file stands at its name (failure() says why).
    bool acquire(const std::string& title_utf8);

    // The save folder's lock: the file kFolderLockName in the folder, which
    // every copy that counts there (counts_in_folder) opens and locks, and
    // the folder itself, a second look for a copy whose lock file was taken
    // from under it, where /proc shows that its process holds it. A process
    // /proc/locks names as a lock's taker holds it only where one of its own
    // descriptors does, where this copy may look (its own user's processes,
    // or any as root): the kernel gives an ended taker's pid to any new
    // process. One it may not look at holds nothing where its name, which
    // anyone may read, is not the game's; else it cannot be judged, but where
    // it runs as the owner of the file. True where this copy
    // may count itself alone: it holds the lock file, which reaches every
    // user and group who counts and no one else (folder_reach_fit), so that
    // every copy that counts sees it and no one else can hold it, and no
    // look found a reason not to. A second name of the lock file (a backup
    // made with hard links) is harmless: every copy opens the name. A lock
    // file that does not reach them all or reaches further, one nobody
    // holds but takers that have ended, one of the player's held only by
    // processes that do not count, and anything else at its name (a link, a
    // FIFO) is replaced by a fresh one where this copy may, one copy at a
    // time (next_name in the source), so that no later copy can miss this
    // one through a name or a descriptor the folder no longer gives. A file
    // that is no lock of the player's, held by a running process or one this
    // copy may not open where it cannot see whether anyone holds it, is never
    // taken: by its own view of who counts, it may be that process's copy's
    // lock (root's copy in root's folder with the sticky bit).
    // False with busy() where a copy that counts may hold the lock file or a
    // next name in the folder that may be a copy's (a regular file of
    // someone who counts or whose owner cannot be told, or held by a process
    // seen to count: its own, or another file's, where a copy
    // killed just after its exchange left what came back, which may be a
    // running copy's lock file): a process that counts holds it, whoever's
    // the file is, or one no start can judge (in another pid namespace,
    // behind a /proc that hides it, of ids this user namespace cannot tell,
    // on another machine), or none /proc shows where it may leave a holder
    // out, holds the player's file or one whose owner cannot be told in a
    // folder where only those who count may make files (but a second name of
    // one that users who do not count may open, which may be held through
    // the name one of them linked it by); so also where a process seen to count
    // holds the folder. A refused copy removes a lock file it put at the
    // name, and changes nothing that stood but a next name no copy held,
    // which an earlier look may have removed.
    // Else false with failure() saying why this copy runs without the lock:
    // what stands at the name could not be replaced (a folder there, another
    // user's file in a folder with the sticky bit, a folder this user may not
    // write into, a file system that cannot exchange names, where it is never
    // replaced), it could not be opened (tried a few times), the folder's
    // names could not be read (tried so too), something there that is no
    // lock of the player's is held by a process not seen to count or may be
    // held where no start can see, such a second name was held (and replaced
    // where this copy may), another file stood at the name or another start
    // made or removed its next name at every look, a file at a next name
    // stays while this copy holds it (one of someone who does not count only
    // where it keeps the lock file from being replaced), the fresh file
    // reaches further than the file system lets it narrow (FAT), or the file
    // system has no locks; it may still hold the lock file, which copies that
    // open it see. In a folder with the sticky bit the lock file goes when the
    // lock is released: others who may make files there and count this copy
    // may not open it, and could not tell that it holds nothing.
    bool acquire_folder(const std::string& path);
    static constexpr const char* kFolderLockName = "instance.lock";

    void release();
    bool busy() const { return busy_; }
    // Whether a process this copy does not see to count held the folder at
    // the start: it may be another player's copy, which runs beside this one
    // whether or not this one holds the lock.
    bool others_hold_folder() const { return others_hold_folder_; }
    const std::string& failure() const { return failure_; }
    // Where this copy runs without the lock because a file at the lock's
    // names stays that no copy holds and that it could not put out of the way
    // (a next name that is no copy's, or one it may not open or remove; a
    // file at kFolderLockName it could not replace): the paths of what only a
    // hand can clear, the file at kFolderLockName too where it would stay
    // once its next name is cleared; else none.
    const std::vector<std::string>& standing() const { return standing_; }

    // The lock file of a title: the title with '/' and control characters
    // replaced and ".lock" appended, in $XDG_RUNTIME_DIR where that is a
    // folder of this user's own that no one else may write into, else in
    // "quillon" in the user's cache folder ($XDG_CACHE_HOME or ~/.cache,
    // made when missing, checked the same way; made by root in another
    // user's home, they are that user's). A title too long for a file name
    // is cut and a hash of the whole title added, so that two long titles
    // still get two files. "" when the user has no such folder; why, when
    // given, then says what was wrong.
    static std::string path_for(const std::string& title_utf8, std::string* why = nullptr);

private:
    bool refused();
    bool failed(std::string why);

    int fd_ = -1;
    int folder_fd_ = -1;
    // The lock file, where it goes when the lock is released.
    std::string file_;
    bool busy_ = false;
    bool others_hold_folder_ = false;
    std::string failure_;
    std::vector<std::string> standing_;
};

// ---- for tests --------------------------------------------------------------

// Called at the points of a save folder's lock where another copy's start
// can meet this one: "opened" (the lock file open, not yet locked), "held"
// (a flock found taken, before /proc is looked at for its holders), "locks"
// (before each read of /proc/locks), "judged"
// (found no copy's lock, or standing where no lock can be taken, about to
// be replaced), "waiting" (held, while something stands at a next name:
// before each look), "next made" (the next name made, not yet locked),
// "leftover" (a next name found free, held, about to be removed),
// "removed" (that name removed, its flock still held), "next held" (the
// next name locked, before the name and what it replaces are looked at
// again), "renaming", "exchanged" (the next name exchanged with the lock
// file's, before what came back is looked at); and, as a copy quits in a
// folder with the sticky bit, "removing" (its lock file, still held, about
// to be removed). Called before these calls too, each of which fails with
// the errno it returns where that is not 0, as the file system would fail
// it: "open" (each open of what stands at the lock file's name, the one
// that makes it too), "look next" and "open next" (each lstat and each open
// of a next name), "list" (each listing of the folder's names), "exchange"
// (the exchange of the next name with it), "put" (each move or link of the
// next name to it where nothing stands); what it returns at any other step
// is not looked at. path is the lock file's. Null removes it.
using instance_lock_step_hook = int (*)(const char* step, const std::string& path);
void set_instance_lock_step_hook(instance_lock_step_hook hook);

} // namespace psys
