/*
 * Helpers for process tests that run code as another user, enter user namespaces, set access
 * lists, put the ending signals back to their defaults, and wait on or inspect other processes.
 * AsUser and SaidAsUser fork a child that calls BecomeUser before f, and return f's exit code or
 * text, the text carried back through a pipe. EnterUserNamespaceMappedByParent needs the parent to
 * write the child's maps between the child's 'r' on ready and its 'y' on go. DefaultEndingSignals
 * and DefaultEndingSignalsHere share kEndingSignals; the class saves the old actions and mask
 * before the change and puts them back when destroyed.
 */
#include "support/Processes.h"

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <string>
#include <grp.h>
#include <linux/capability.h>
#include <linux/sched.h>
#include <sched.h>
#include <sys/acl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qtest {

namespace {
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGTERM};
// The count must match the three saved actions in old_, so a signal added here needs a larger
// array.
static_assert(std::size(kEndingSignals) == 3, "DefaultEndingSignalsHere keeps one old action each");

sigset_t EndingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kEndingSignals) sigaddset(&set, s);
    return set;
}
} // namespace

// Groups go first, then the gid, then the uid: once the uid is dropped, the process may no longer
// change its groups or gid.
bool BecomeUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups) {
    // Its /proc open to that user again, as after that user's exec of a
    // program: a change of ids closes it.
    return setgroups(groups.size(), groups.data()) == 0 && setresgid(gid, gid, gid) == 0 &&
           setresuid(uid, uid, uid) == 0 && prctl(PR_SET_DUMPABLE, 1) == 0;
}

int AsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::function<int()>& f) {
    const pid_t pid = fork();
    // The child leaves by _exit so it runs none of the parent's exit handlers and flushes none of
    // its stdio buffers.
    if (pid == 0) _exit(BecomeUser(uid, gid, groups) ? f() : 99);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code, so it reads as 100.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

std::string SaidAsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::function<std::string()>& f) {
    int out[2];
    if (pipe(out) != 0) return "!";
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        const std::string said = BecomeUser(uid, gid, groups) ? f() : "!";
        (void)!write(out[1], said.data(), said.size());
        _exit(0);
    }
    // With the parent's write end closed, read sees end of file once the child exits.
    close(out[1]);
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
    close(out[0]);
    waitpid(pid, nullptr, 0);
    return said;
}

namespace {

bool WriteWhole(const std::string& path, const std::string& text) {
    const int out = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool ok = out >= 0 && write(out, text.data(), text.size()) == ssize_t(text.size());
    if (out >= 0) close(out);
    return ok;
}

// No capability left, as after an exec by a user who is not root.
bool DropCapabilities() {
    // Version 3 takes two data words for the 64 capability bits; pid 0 is this thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // All zero: the effective, permitted and inheritable sets are all emptied.
    __user_cap_data_struct none[2] = {};
    return syscall(SYS_capset, &header, none) == 0;
}

} // namespace

bool EnterOwnUserNamespace(bool asRoot) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    // For uid 1000, asRoot writes "0 1000 1" to uid_map, otherwise "1000 1000 1".
    const std::string user = asRoot ? "0" : std::to_string(uid), group = asRoot ? "0" : std::to_string(gid);
    // Dumpable again after a change of user, so that its maps are its own to
    // write.
    if (prctl(PR_SET_DUMPABLE, 1) != 0 || unshare(CLONE_NEWUSER) != 0 ||
        !WriteWhole("/proc/self/setgroups", "deny") ||
        !WriteWhole("/proc/self/uid_map", user + " " + std::to_string(uid) + " 1") ||
        !WriteWhole("/proc/self/gid_map", group + " " + std::to_string(gid) + " 1"))
        return false;
    // Root in the namespace keeps the capabilities the unshare gave it.
    return asRoot || DropCapabilities();
}

// Blocks on go after writing 'r'; end of file or any byte other than 'y' gives false.
bool EnterUserNamespaceMappedByParent(int ready, int go, bool asRoot) {
    char byte = 0;
    return unshare(CLONE_NEWUSER) == 0 && write(ready, "r", 1) == 1 && read(go, &byte, 1) == 1 && byte == 'y' &&
           (asRoot || DropCapabilities());
}

bool SetAccessList(const char* path, const char* text) {
    acl_t acl = acl_from_text(text);
    const bool set = acl && acl_set_file(path, ACL_TYPE_ACCESS, acl) == 0;
    if (acl) acl_free(acl);
    return set;
}

void DefaultEndingSignals() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (const int s : kEndingSignals) sigaction(s, &dfl, nullptr);
    const sigset_t set = EndingSignalSet();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

DefaultEndingSignalsHere::DefaultEndingSignalsHere() {
    // Each old action is saved before DefaultEndingSignals replaces it.
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], nullptr, &old_[i]);
    sigprocmask(SIG_SETMASK, nullptr, &oldMask_);
    DefaultEndingSignals();
}

DefaultEndingSignalsHere::~DefaultEndingSignalsHere() {
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &old_[i], nullptr);
    sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
}

int WaitExit(pid_t pid) {
    int status = 0;
    const bool ended = Eventually([&] { return waitpid(pid, &status, WNOHANG) != 0; });
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    // A child ended by SIGTERM (15) gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

pid_t EndedProcessId() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    // Reaping frees the id, so no running process holds it until the kernel reuses it.
    waitpid(pid, nullptr, 0);
    return pid;
}

pid_t ForkWithId(pid_t wanted) {
    clone_args args{};
    args.exit_signal = SIGCHLD;
    // A single wanted id, for the innermost pid namespace.
    args.set_tid = reinterpret_cast<uintptr_t>(&wanted);
    args.set_tid_size = 1;
    return pid_t(syscall(SYS_clone3, &args, sizeof args));
}

std::string ProcessFile(pid_t pid, const char* name) {
    std::string text;
    const int fd = open(("/proc/" + std::to_string(pid) + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[4096];
    ssize_t n = -1;
    // A read interrupted by a signal is retried and appends nothing.
    while (fd >= 0 && ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
        text.append(buffer, size_t(n > 0 ? n : 0));
    if (fd >= 0) close(fd);
    // n ends at 0 at end of file; a failed open or a failing read leaves it negative, giving empty
    // text.
    return n < 0 ? std::string() : text;
}

bool ProcessGone(pid_t pid) {
    const std::string stat = ProcessFile(pid, "stat");
    // The state follows the name in brackets, which may itself hold brackets.
    const size_t close = stat.rfind(')');
    // In "42 (a) b) Z 1", rfind finds the last bracket, so close + 2 holds the state, here Z.
    return stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z');
}

} // namespace qtest
