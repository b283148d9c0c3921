#include "platform/system/file_append.h"
#include "platform/system/file_system.h"
#include "platform/system/safe_file.h"
#include "support/Processes.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What stands at a path, and what each question makes of it. Nothing here
// may wait on the FIFO.
TEST(FileSystem, EachKindOfPath) {
    qtest::TempDir dir;
    qtest::WriteText(dir.path() / "file", "abcdef");
    std::filesystem::create_directory(dir.path() / "folder");
    ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.path() / "file", dir.path() / "link");
    struct Case {
        const char* name;
        bool found;
        psys::file_kind kind;
        bool opensForReading;
        bool opensAsInputFile;
    };
    const Case cases[] = {
        {"file", true, psys::file_kind::regular, true, true},
        {"link", true, psys::file_kind::regular, true, true},
        {"folder", true, psys::file_kind::folder, true, false},
        {"fifo", true, psys::file_kind::other, true, false},
        {"missing", false, psys::file_kind::other, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.str() + "/" + c.name;
        psys::file_status st;
        ASSERT_EQ(psys::status_of(path, &st), c.found);
        if (c.found) {
            EXPECT_EQ(st.kind, c.kind);
        }
        EXPECT_EQ(psys::is_folder(path), c.kind == psys::file_kind::folder && c.found);
        EXPECT_EQ(psys::can_open_for_reading(path), c.opensForReading);
        psys::input_file f;
        EXPECT_EQ(f.open(path), c.opensAsInputFile);
        EXPECT_EQ(f.is_open(), c.opensAsInputFile);
        if (c.opensAsInputFile) {
            EXPECT_EQ(f.status().size, 6u);
            EXPECT_EQ(f.status().inode, st.inode);
            EXPECT_EQ(f.status().modified_seconds, st.modified_seconds);
        }
    }
}

TEST(FileSystem, InputFileReadsAtAnyOffsetUpToTheEnd) {
    qtest::TempDir dir;
    qtest::WriteText(dir.path() / "file", "abcdef");
    psys::input_file f;
    char buf[8] = {};
    EXPECT_EQ(f.read_at(buf, 4, 0), 0u) << "not open";
    ASSERT_TRUE(f.open(dir.str() + "/file"));
    struct Case {
        size_t count;
        uint64_t offset;
        std::string want;
    };
    const Case cases[] = {
        {4, 0, "abcd"}, {8, 2, "cdef"}, {3, 6, ""}, {3, 100, ""}, {3, uint64_t(INT64_MAX) + 1, ""}, {0, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        const size_t n = f.read_at(buf, c.count, c.offset);
        EXPECT_EQ(std::string(buf, n), c.want);
    }
    EXPECT_FALSE(f.open(dir.str() + "/missing"));
    EXPECT_FALSE(f.is_open()) << "a failed open leaves the file closed";
    EXPECT_EQ(f.status().size, 0u);
}

TEST(FileSystem, FoldersMadeListedAndFilesRemoved) {
    qtest::TempDir dir;
    std::vector<std::string> names{"stale"};
    EXPECT_FALSE(psys::list_folder(dir.str() + "/sub", &names));
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(psys::make_folder(dir.str() + "/sub"));
    EXPECT_FALSE(psys::make_folder(dir.str() + "/sub")) << "already there";
    EXPECT_FALSE(psys::make_folder(dir.str() + "/a/b")) << "one folder at a time";
    qtest::WriteText(dir.path() / "sub" / "x", "1");
    std::filesystem::create_directory(dir.path() / "sub" / "セーブ");
    ASSERT_TRUE(psys::list_folder(dir.str() + "/sub", &names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"x", "セーブ"}));
    EXPECT_TRUE(psys::remove_file(dir.str() + "/sub/x"));
    EXPECT_FALSE(psys::remove_file(dir.str() + "/sub/x"));
    EXPECT_FALSE(psys::remove_file(dir.str() + "/sub/セーブ")) << "a folder is not a file";
}

namespace fs = std::filesystem;

// The player of these rows (no account of its own, a member of nogroup), and
// nobody, whose primary group (nogroup) the user database knows.
constexpr uid_t kPlayer = 65533;
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// Runs f as the player in a child; its result, or "!" where it could not.
std::string AsPlayer(const std::function<std::string()>& f) { return qtest::SaidAsUser(kPlayer, kPlayer, {kNogroup}, f); }

void Folder(const fs::path& folder, mode_t mode, uid_t owner, gid_t group, const char* list = nullptr) {
    fs::create_directory(folder);
    ASSERT_EQ(chown(folder.c_str(), owner, group), 0);
    ASSERT_EQ(chmod(folder.c_str(), mode), 0);
    ASSERT_TRUE(!list || qtest::SetAccessList(folder.c_str(), list)) << list;
}

// Who counts in a folder, by its mode and access list, for a player who is
// not root and for root: the player itself and the folder's owner; root;
// and, without the sticky bit, whoever the folder lets make files in it (a
// member of a group that may, a user or group the list lets, its mask
// applied, one of the others where they may), never one whose group may not,
// whatever the others may. Where the list cannot be read, only those three.
TEST(FileSystem, WhoCountsInAFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give folders to other users";
    qtest::TempDir dir;
    fs::permissions(dir.path(), fs::perms(0711));
    struct Row {
        const char* what;
        mode_t mode;
        uid_t owner;
        gid_t group;
        const char* list;
        uid_t uid;  // whose file
        const char* counts;  // for the player, then for root: "yy", "yn", ...
        bool unread = false;  // the list taken as one that could not be read
        // Then whether a file of that user there is no stranger's to the
        // player in a user namespace that maps only itself.
        bool ownUsers = false;
    } rows[] = {
        {"a member of a group that may write", 0770, kPlayer, kNogroup, nullptr, kNobody, "yy"},
        {"a member of a group that may only read", 0750, kPlayer, kNogroup, nullptr, kNobody, "nn"},
        {"a member of a group that may write but not search", 0720, kPlayer, kNogroup, nullptr, kNobody, "nn"},
        {"a member of a group that may not, the others may", 0707, kPlayer, kNogroup, nullptr, kNobody, "nn"},
        {"a member of a group that may write, with the sticky bit", 01770, kPlayer, kNogroup, nullptr, kNobody, "nn"},
        {"a user the list lets write", 0750, kPlayer, kNogroup, "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::---", kNobody,
         "yy"},
        {"the same, the list not read", 0750, kPlayer, kNogroup, "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::---", kNobody,
         "nn", true},
        {"a user the list lets write, past a mask that does not", 0770, kPlayer, kPlayer,
         "u::rwx,u:65534:rwx,g::rwx,m::r-x,o::---", kNobody, "nn"},
        {"a member of a group the list lets write", 0750, kPlayer, kPlayer, "u::rwx,g::r-x,g:65534:rwx,m::rwx,o::---",
         kNobody, "yy"},
        {"a user the list names reading, where the others may write", 0777, kPlayer, kPlayer,
         "u::rwx,u:65534:r-x,g::rwx,m::rwx,o::rwx", kNobody, "nn"},
        {"one of the others, in a folder open to all", 0777, kPlayer, kPlayer, nullptr, kNobody, "yy"},
        {"one of the others, in a folder open to all with the sticky bit", 01777, kPlayer, kPlayer, nullptr, kNobody,
         "nn"},
        {"root, in a folder of the player's", 0755, kPlayer, kPlayer, nullptr, 0, "yy"},
        {"the owner, in a folder it made read-only", 0500, kPlayer, kPlayer, nullptr, kPlayer, "yy"},
        {"the player, in another user's folder open to all with the sticky bit", 01777, kNobody, kNogroup, nullptr,
         kPlayer, "yn"},
        {"that folder's owner", 01777, kNobody, kNogroup, nullptr, kNobody, "yy"},
        // Every other user reads there as the overflow id, whoever it is.
        {"a member of a group that may write, seen from a user namespace", 0770, kPlayer, kNogroup, nullptr, kNobody,
         "yyy", false, true},
        {"one of the others, in a folder open to all with the sticky bit, seen from a user namespace", 01777, kPlayer,
         kPlayer, nullptr, kNobody, "nny", false, true},
        {"root, seen from a user namespace", 0755, kPlayer, kPlayer, nullptr, 0, "yyy", false, true},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path folder = dir.path() / std::to_string(n++);
        Folder(folder, row.mode, row.owner, row.group, row.list);
        const auto counts = [&] {
            psys::access_rules rules;
            if (!psys::access_rules_of(folder.string(), &rules)) return std::string("!");
            rules.known = rules.known && !row.unread;
            return std::string(psys::owner_judged(rules, row.uid, row.uid) == psys::judged::counts ? "y" : "n");
        };
        std::string got = AsPlayer(counts) + counts();
        if (row.ownUsers) {
            const fs::path file = folder / "file";
            qtest::WriteText(file, "");
            ASSERT_EQ(chown(file.c_str(), row.uid, row.uid), 0);
            got += AsPlayer([&] {
                if (!qtest::EnterOwnUserNamespace()) return std::string("!");
                return std::string(psys::stranger_at(file.string()).what == psys::stranger::kind::none ? "y" : "n");
            });
        }
        EXPECT_EQ(got, row.counts);
    }
}

// A folder root makes (a start under sudo) in a folder of another user's is
// that user's, of the group the user's own mkdir would give it: the folder
// above's where that has the set-group-id bit, else the user's primary group.
// A command names that group as the group database does, not its number's user.
TEST(FileSystem, AFolderRootMakesForAnotherUserIsThatUsers) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    qtest::TempDir dir;
    // The folder above's group: one whose name is not its number's user's.
    gid_t shared = 4242;
    setgrent();
    for (const group* g; (g = getgrent()) && shared == 4242;)
        if (const passwd* u = getpwuid(g->gr_gid);
            g->gr_gid != 0 && g->gr_gid != kNogroup && (!u || u->pw_name != std::string(g->gr_name)))
            shared = g->gr_gid;
    endgrent();
    struct Row {
        const char* what;
        mode_t above;
        uid_t aboveOwner;
        uid_t owner;
        gid_t group;
        mode_t mode;
    } rows[] = {
        {"another user's folder", 0755, kNobody, kNobody, kNogroup, 0700},
        {"another user's folder of a group, set-group-id", 02775, kNobody, kNobody, shared, 02700},
        {"root's own folder", 0755, 0, 0, 0, 0700},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path above = dir.path() / std::to_string(n++);
        Folder(above, row.above, row.aboveOwner, shared);
        ASSERT_TRUE(psys::make_folder((above / "save").string(), true));
        struct stat st {};
        ASSERT_EQ(stat((above / "save").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, row.owner);
        EXPECT_EQ(st.st_gid, row.group);
        EXPECT_EQ(st.st_mode & 07777, row.mode);
        const group* named = getgrgid(row.group);
        EXPECT_EQ(psys::at_hand((above / "save" / "file").string()).folder_group,
                  named ? std::string(named->gr_name) : std::to_string(row.group));
    }
}

// A log says what the game did and where, and writes only into a file of
// someone who counts in its folder. Whatever the umask, it can be read and
// written by no one who does not count there (in a sticky folder, by its
// owner alone); one from an older run is narrowed to that, never widened. A
// link at its name (one planted to a file of the player's, a backup's second
// name) is never written through, and a file of someone who does not count
// there (another user's in a sticky folder, or where that user may not
// write) is no log of the game's: either gives way to a log of the writer's
// where the writer may remove it and, for the file, holds the folder's lock,
// found no one it does not count holding the folder and can tell the
// folder's player; else it may be another copy's player's, beside which this
// copy runs, and it is left, said, and left by a start's removal too, as a
// FIFO is. A log root writes (sudo) is the folder owner's. On a FAT drive
// (fusefat refuses a write that starts at a file's end) every line is kept
// all the same.
TEST(FileSystem, ALogWritesOnlyIntoTheGamesOwnFile) {
    qtest::TempDir dir;
    fs::permissions(dir.path(), fs::perms(0711));
    const fs::path elsewhere = dir.path() / "elsewhere";
    enum Stands { Nothing, Own, OwnWithSecondName, OwnLink, LinkToNothing, Others, OthersLink, OthersFifo, RootsLog, OnFat };
    enum Then { Made, Appended, Left };
    constexpr uid_t kFolders = ~0u;
    struct Row {
        const char* what;
        mode_t folder;
        Stands stands;
        mode_t before;           // the mode of what stands, where a file
        mode_t mode;             // the log's after (0: not looked at)
        Then then = Made;        // what became of what stood
        const char* error = "";  // what append_to_file says
        uid_t writer = 0;        // who writes, in a child (0: this process), and owns the folder
        uid_t folderOwner = kFolders;
        gid_t group = 0;         // the folder's, of which the writer is a member (0: its owner's)
        bool locked = true, beside = false;  // the writer holds the folder's lock; another holds the folder
        mode_t umask = 022;
        uid_t owner = kFolders;  // the log's after: the folder's owner's, or that user's
        // The writer in a user namespace that maps only itself, where every
        // other user reads as the overflow id; the folder's access list.
        bool ownUsers = false;
        const char* list = nullptr;
    } rows[] = {
        {"a private folder", 0700, Nothing, 0, 0600},
        {"a folder others may read", 0755, Nothing, 0, 0600},
        {"a folder its group may write", 0775, Nothing, 0, 0660},
        {"a folder its group may write, a narrow umask", 0775, Nothing, 0, 0660, Made, "", 0, kFolders, 0, true, false,
         077},
        {"a shared folder with the sticky bit", 01777, Nothing, 0, 0600, Made, "", 0, kFolders, 0, true, false, 077},
        {"a folder its group may write, with the sticky bit", 01770, Nothing, 0, 0600},
        {"a folder all may write, without the sticky bit", 0777, Nothing, 0, 0666, Made, "", 0, kFolders, 0, true,
         false, 077},
        {"an older log open to all, a private folder", 0700, Own, 0644, 0600, Appended},
        {"an older log open to all, a folder others may read", 0755, Own, 0644, 0600, Appended, "", 0, kFolders, 0,
         true, false, 077},
        {"an older log open to all, a folder its group may write", 0775, Own, 0644, 0640, Appended},
        {"an older log open to all, a shared folder", 01777, Own, 0666, 0600, Appended},
        {"an older log narrower than its folder", 01777, Own, 0600, 0600, Appended},
        {"an older log with a second name", 0755, OwnWithSecondName, 0644, 0600},
        {"a symbolic link to a file of the player's", 0755, OwnLink, 0, 0600},
        {"a symbolic link to nothing", 0777, LinkToNothing, 0, 0666},
        // Whose it is cannot be told from a user namespace: no stranger's.
        {"a log of the player's it made 0600, a folder of the group", 02770, Own, 0600, 0600, Appended, "", 65533,
         kFolders, 65534},
        {"no log yet, a folder of the group whose access list names a user and a group, from a user namespace", 02770,
         Nothing, 0, 0660, Made, "", 65533, kFolders, 65534, true, false, 022, kFolders, true,
         "u::rwx,u:65532:rwx,g::rwx,g:65532:rwx,m::rwx,o::---"},
        {"a log root left from a start under sudo, run as root", 0755, RootsLog, 0600, 0, Appended, "", 0, 65533},
        {"no log yet, run as root", 0755, Nothing, 0, 0, Made, "", 0, 65533},
        {"a log of two lines on a FAT drive", 0755, OnFat, 0, 0, Appended},
        // Another user's.
        {"a member's file, a folder of the group with the sticky bit", 01770, Others, 0666, 0, Made, "", 65533,
         kFolders, 65534},
        {"a file, a folder open to all without the sticky bit", 0777, Others, 0666, 0, Appended, "", 65533, kFolders, 0,
         true, false, 022, 65534},
        {"a sharer's file, a folder of the group", 0770, Others, 0666, 0, Appended, "", 65533, kFolders, 65534, true,
         false, 022, 65534},
        {"the same, from a user namespace", 0770, Others, 0666, 0, Appended, "", 65533, kFolders, 65534, true, false,
         022, 65534, true},
        {"a file, a folder where only the player makes files", 0755, Others, 0644, 0600, Made, "", 65533},
        {"the same, root's folder, root's copy", 0755, Others, 0644, 0600},
        {"a file, the player's folder with the sticky bit", 01777, Others, 0644, 0600, Made, "", 65533},
        {"the same, without the folder's lock", 01777, Others, 0644, 0644, Left, "another user's file", 65533,
         kFolders, 0, false, false, 022, 65534},
        {"the same, another user holding the folder", 01777, Others, 0644, 0644, Left, "another user's file", 65533,
         kFolders, 0, true, true, 022, 65534},
        {"a file, root's folder with the sticky bit", 01777, Others, 0666, 0666, Left, "another user's file", 65533, 0,
         0, true, false, 022, 65534},
        {"the same, root's copy without the folder's lock", 01777, Others, 0644, 0644, Left, "another user's file", 0,
         kFolders, 0, false, false, 022, 65534},
        // Root counts no one else there, and every user who plays there
        // counts root: a log of root's in place of his would be closed to
        // his later starts.
        {"the same, root's copy holding the folder's lock", 01777, Others, 0644, 0644, Left, "another user's file", 0,
         kFolders, 0, true, false, 022, 65534},
        {"a link, root's folder with the sticky bit", 01777, OthersLink, 0, 0, Left, "a link this user may not remove",
         65533, 0, 0, true, false, 022, 65534},
        {"a link, a folder open to all without the sticky bit", 0777, OthersLink, 0, 0, Made, "", 65533},
        // Never waited on, never replaced: with no reader it does not open.
        {"a member's FIFO, a folder of the group", 02770, OthersFifo, 0, 0, Left, "No such device or address", 65533,
         kFolders, 65534, true, false, 022, 65534},
    };
    const bool root = geteuid() == 0;
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const bool others = row.writer || row.stands >= Others || row.folderOwner != kFolders || row.group;
        if (others && !root) {
            std::printf("skipped \"%s\": needs root to be the player and plant files as others\n", row.what);
            continue;
        }
        const qtest::FatDrive fat(row.stands == OnFat ? dir.path() / "fat" : fs::path());
        if (row.stands == OnFat && !fat.mounted()) {
            std::printf("skipped \"%s\": %s\n", row.what, fat.why().c_str());
            continue;
        }
        const fs::path folder = row.stands == OnFat ? fat.path() : dir.path() / std::to_string(n++);
        const fs::path log = folder / "error.log";
        const uid_t folderOwner = row.folderOwner != kFolders ? row.folderOwner : row.writer ? row.writer : geteuid();
        if (row.stands != OnFat) {
            Folder(folder, row.folder, folderOwner, row.group ? row.group : folderOwner, row.list);
        }
        qtest::WriteText(elsewhere, "the player's own");
        ASSERT_EQ(chown(elsewhere.c_str(), folderOwner, folderOwner) + chmod(elsewhere.c_str(), 0666), 0);
        switch (row.stands) {
        case OwnLink:
        case OthersLink: fs::create_symlink(elsewhere, log); break;
        case LinkToNothing: fs::create_symlink(dir.path() / "nothing", log); break;
        case OthersFifo: ASSERT_EQ(mkfifo(log.c_str(), 0) + chmod(log.c_str(), 0666), 0); break;
        case OnFat: EXPECT_EQ(psys::append_to_file(log.string(), "", "stood"), ""); break;
        default: break;
        }
        if (row.before) {
            qtest::WriteText(log, "stood");
            ASSERT_EQ(chmod(log.c_str(), row.before), 0);
            const uid_t whose = row.stands == Others ? 65534 : row.stands == RootsLog ? 0 : folderOwner;
            ASSERT_EQ(chown(log.c_str(), whose, row.stands == Own && row.group ? row.group : whose), 0);
            if (row.stands == OwnWithSecondName) fs::create_hard_link(log, folder / "error.log.bak");
        }
        if (row.stands == OthersLink || row.stands == OthersFifo) {
            ASSERT_EQ(lchown(log.c_str(), 65534, 65534), 0);
        }
        const auto append = [&] {
            if (row.ownUsers && !qtest::EnterOwnUserNamespace()) return std::string("no user namespace");
            std::string said = psys::append_to_file(log.string(), "", "line");
            if (row.then == Left && psys::remove_log(log.string())) said += ", and removed";
            return said;
        };
        psys::set_folder_locked(folder.string(), row.locked, row.beside);
        const mode_t umaskBefore = umask(row.umask);
        EXPECT_EQ(row.writer ? qtest::SaidAsUser(row.writer, row.writer,
                                                 row.group ? std::vector<gid_t>{row.group} : std::vector<gid_t>{}, append)
                             : append(),
                  row.error);
        umask(umaskBefore);
        psys::set_folder_locked(folder.string(), false);
        EXPECT_EQ(qtest::ReadText(elsewhere), "the player's own") << "nothing written through a link";
        EXPECT_FALSE(fs::exists(dir.path() / "nothing")) << "nothing made through a link";
        struct stat st {};
        ASSERT_EQ(lstat(log.c_str(), &st), 0);
        if (S_ISREG(st.st_mode)) {
            EXPECT_EQ(qtest::ReadText(log), row.then == Left ? "stood" : row.then == Appended ? "stoodline" : "line");
            EXPECT_EQ(st.st_nlink, 1u);
        }
        EXPECT_EQ(st.st_uid, row.owner == kFolders ? folderOwner : row.owner);
        if (row.mode) {
            EXPECT_EQ(st.st_mode & 07777, row.mode) << std::oct << "the mode, " << (st.st_mode & 07777);
        }
        if (row.stands == OwnWithSecondName) {
            EXPECT_EQ(fs::status(folder / "error.log.bak").permissions(), fs::perms(0644)) << "the other name kept";
            EXPECT_EQ(qtest::ReadText(folder / "error.log.bak"), "stood");
        }
    }
}

} // namespace
