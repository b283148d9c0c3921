#include "platform/window/message_box.h"

#include "platform/system/ending_signals.h"
#include "platform/system/process_launch.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <strings.h>

namespace pwin {
namespace {

bool is_headless(const char* driver) {
    return driver && (::strcasecmp(driver, "offscreen") == 0 || ::strcasecmp(driver, "dummy") == 0);
}

// Whether SDL_VIDEODRIVER (a name or a comma-separated list) names the driver.
bool requested(const char* driver) {
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!hint) return false;
    const std::string list = hint, want = driver;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(',', start), list.size());
        if (end - start == want.size() && ::strncasecmp(list.c_str() + start, driver, want.size()) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The video driver SDL runs with, or the one it would start now; "" when none
// starts.
std::string current_or_probed_driver() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const char* d = SDL_GetCurrentVideoDriver();
        return d ? d : "";
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return {};
    const char* d = SDL_GetCurrentVideoDriver();
    const std::string name = d ? d : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return name;
}

enum class shown { yes, no, not_started };

// zenity in a process tied to this one, which goes with the engine and with
// an ending signal. Status 0 is OK, 1 the box closed by its frame.
shown show_with_zenity(const std::string& caption, const std::string& lines) {
    const int status =
        psys::run_tied({"zenity", "--info", "--no-markup", "--no-wrap", "--title=" + caption, "--text=" + lines});
    if (status < 0) return shown::not_started;
    return status == 0 || status == 1 ? shown::yes : shown::no;
}

// The argument, before the caption and the lines, that starts this program
// as SDL's box alone.
constexpr const char* kBoxArgument = "--quillon-message-box";
// Whether this program's main() shows SDL's box when started with it.
std::atomic<bool> g_boxes_of_our_own{false};

// SDL's box blocks the thread that shows it until it is clicked, whatever
// signal comes; shown by this program in a process tied to this one, it goes
// with the engine and with an ending signal as zenity does. Status 0 is the
// box shown and closed.
shown show_with_sdl_in_own_process(const std::string& caption, const std::string& lines) {
    if (!g_boxes_of_our_own.load()) return shown::not_started;
    const int status = psys::run_tied({"/proc/self/exe", kBoxArgument, caption, lines});
    if (status < 0) return shown::not_started;
    return status == 0 ? shown::yes : shown::no;
}

} // namespace

bool video_driver_usable(const char* driver) {
    return driver && *driver && (!is_headless(driver) || requested(driver));
}

bool display_available() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    if (!(x && *x) && !(w && *w)) return false;
    // A display named but not reachable leaves SDL on a headless driver.
    const std::string driver = current_or_probed_driver();
    return !driver.empty() && !is_headless(driver.c_str());
}

int show_message_box(const std::string& caption, const std::string& text, const std::string& lines) {
    // A game asked to end (a logout, a service manager) waits for no click.
    if (psys::ending_signal() == 0 && display_available()) {
        // SDL's own box draws itself where there is no dialog program.
        shown s = show_with_zenity(caption, lines);
        if (s == shown::not_started) s = show_with_sdl_in_own_process(caption, lines);
        if (s == shown::yes) return message_box_ok;
        // Shown here it cannot be taken down by a signal, so only before one
        // came.
        if (s == shown::not_started && psys::ending_signal() == 0 &&
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), lines.c_str(), nullptr) == 0)
            return message_box_ok;
    }
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return message_box_ok;
}

int message_box_process(int argc, char** argv) {
    if (argc != 4 || std::string(argv[1]) != kBoxArgument) {
        g_boxes_of_our_own.store(true);
        return -1;
    }
    // Ended by the engine at an ending signal, or by the tie when the engine
    // goes, this process takes SDL's own with it: on X11 SDL draws the box in
    // a child process and waits for it.
    psys::end_group_at_ending_signal();
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, argv[2], argv[3], nullptr) == 0 ? 0 : 1;
}

} // namespace pwin
