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

} // namespace

void catch_ending_signals() {
    if (g_wake_read.load() < 0) {
        int wake[2];
        if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
            g_wake_write.store(wake[1]);
            g_wake_read.store(wake[0]);
        }
    }
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(sig, nullptr, &current) != 0) continue;
        // Ignored (nohup), someone else's, or ours already.
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
        struct sigaction handler {};
        handler.sa_handler = on_ending_signal;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_RESTART;
        ::sigaction(sig, &handler, nullptr);
    }
}

int ending_signal() { return g_last.load(); }

bool take_ending_signal() { return g_untaken.exchange(false); }

int ending_signal_fd() { return g_wake_read.load(); }

} // namespace psys
