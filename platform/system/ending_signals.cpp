#include "platform/system/ending_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace psys {
namespace {

std::atomic<int> g_last{0};
std::atomic<bool> g_untaken{false};
std::atomic<int> g_wake_read{-1}, g_wake_write{-1};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "read and set from a signal handler");

void on_ending_signal(int sig) {
    const int saved = errno;
    g_last.store(sig);
    g_untaken.store(true);
    const int fd = g_wake_write.load();
    const char byte = 1;
    // A full pipe is readable already.
    if (fd >= 0) (void)!::write(fd, &byte, 1);
    errno = saved;
}

// Whether the group this process is in was started to be its own; a child
// it forks inherits the answer, and ends that group too.
std::atomic<bool> g_own_group{false};

void end_with_group(int sig) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(sig, &fallback, nullptr);
    // Blocked while this runs, the signal ends this process once it returns.
    if (g_own_group.load()) ::kill(0, sig);
    else ::raise(sig);
}

// Sets the handler of each ending signal that stands at its default.
void handle_ending_signals(void (*handler)(int)) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(sig, nullptr, &current) != 0) continue;
        // Ignored (nohup), someone else's, or ours already.
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
        struct sigaction caught {};
        caught.sa_handler = handler;
        sigemptyset(&caught.sa_mask);
        caught.sa_flags = SA_RESTART;
        ::sigaction(sig, &caught, nullptr);
    }
}

} // namespace

void catch_ending_signals() {
    if (g_wake_read.load() < 0) {
        int wake[2];
        if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
            g_wake_write.store(wake[1]);
            g_wake_read.store(wake[0]);
        }
    }
    handle_ending_signals(on_ending_signal);
}

void end_group_at_ending_signal() {
    g_own_group.store(::getpgrp() == ::getpid());
    handle_ending_signals(end_with_group);
}

int ending_signal() { return g_last.load(); }

bool take_ending_signal() { return g_untaken.exchange(false); }

int ending_signal_fd() { return g_wake_read.load(); }

} // namespace psys
