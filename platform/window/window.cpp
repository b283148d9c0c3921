/*
 * Creates and removes the engine's SDL window, owns the share of SDL video that it started, and
 * keeps process-wide cursor and error state beside it. create starts video, refuses a headless
 * driver the user did not name, centres the window on the desktop, places it again once the frame
 * size is known, and then attaches it to the event pump. destroy undoes these steps in reverse: it
 * detaches the window before the SDL window goes, and frees the cursors before video quits. On
 * X11, Xlib's I/O error handler is replaced so that a lost display ends the process through an
 * optional callback.
 */
#include "platform/window/window.h"

#include "platform/window/event_inject.h"
#include "platform/window/event_pump.h"
#include "platform/window/message_box.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace pwin {

// Shared by every window: the reason for the last failed create or fullscreen change.
// reset_window_system clears it.
std::string window::error_;

namespace {

// Xlib's display, never looked into, and its I/O error handler's types.
struct x_display;
using x_io_error_handler = int (*)(x_display*);
using x_set_io_error_handler = x_io_error_handler (*)(x_io_error_handler);

// Set by on_display_lost and read on whatever thread Xlib reports the loss from, hence atomic.
// Null means no handler runs before the exit.
std::atomic<void (*)(const char*)> g_display_lost{nullptr};

// Never returns. The first caller runs the handler with the DISPLAY name (empty when unset) and
// ends with _exit(1), which skips destructors and atexit handlers. A later caller on another
// thread sleeps in pause() until that exit takes the whole process.
int end_at_display_lost(x_display*) {
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        for (;;) ::pause();
    }
    const char* name = std::getenv("DISPLAY");
    if (const auto handler = g_display_lost.load()) handler(name ? name : "");
    ::_exit(1);
}

// Xlib is SDL's, linked with it or loaded by it on its own: looked up where
// it already is, never loaded here.
void take_over_display_loss() {
    // RTLD_DEFAULT finds the symbol when Xlib is linked into the process. Otherwise RTLD_NOLOAD
    // opens libX11 only if SDL has already loaded it, and dlclose drops just the extra reference
    // this took.
    if (void* set = ::dlsym(RTLD_DEFAULT, "XSetIOErrorHandler")) {
        reinterpret_cast<x_set_io_error_handler>(set)(end_at_display_lost);
    } else if (void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD)) {
        if ((set = ::dlsym(xlib, "XSetIOErrorHandler"))) reinterpret_cast<x_set_io_error_handler>(set)(end_at_display_lost);
        ::dlclose(xlib);
    }
}

} // namespace

void on_display_lost(void (*handler)(const char* display)) { g_display_lost.store(handler); }

// Worked example, windowed: client 1024x768, screen 1280x720, frame 10x30. Outer size is
// min(1034,1280)=1034 by min(798,720)=720, so the client shrinks to 1024x690, and the position is
// x=640-517=123, y=360-360=0. Full screen keeps the client size unclamped, so a size larger than
// the screen gives a negative half that is clamped to 0.
placement place_window(int client_width, int client_height, int screen_width, int screen_height,
                       int frame_width, int frame_height, bool windowed) {
    placement p;
    int outer_w = client_width, outer_h = client_height;
    if (windowed) {
        outer_w = std::min(client_width + frame_width, screen_width);
        outer_h = std::min(client_height + frame_height, screen_height);
        // The max of 1 keeps at least one client pixel when the frame alone fills the screen.
        p.client_width = std::max(outer_w - frame_width, 1);
        p.client_height = std::max(outer_h - frame_height, 1);
    } else {
        p.client_width = client_width;
        p.client_height = client_height;
    }
    p.x = std::max(screen_width / 2 - outer_w / 2, 0);
    p.y = std::max(screen_height / 2 - outer_h / 2, 0);
    return p;
}

// Reports display 0's desktop mode only while SDL video runs. On false, width and height are left
// as they were, which is why callers preset them to the configured size.
bool screen_size(int& width, int& height) {
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    return true;
}

window::~window() { destroy(); }

bool window::create(const window_config& config) {
    // Any earlier window and video share are dropped first, so calling create again replaces the
    // window.
    destroy();
    config_ = config;
    double_clicks_ = config.double_clicks;
    // The engine decides itself what closing the last window means.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    // Recorded so that each failure path below, and destroy, quits exactly the video share this
    // window took.
    video_started_ = true;
    // With no display SDL falls back to a headless driver, and the game would
    // run where nobody sees it.
    const char* driver = SDL_GetCurrentVideoDriver();
    // A headless driver passes only when SDL_VIDEODRIVER names it. SDL falling back to dummy with
    // no display fails here, and video is stopped again.
    if (!video_driver_usable(driver)) {
        error_ = std::string("no usable display (video driver ") + (driver ? driver : "none") +
                 "); set SDL_VIDEODRIVER=offscreen to run without one";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_started_ = false;
        return false;
    }

    if (std::strcmp(driver, "x11") == 0) take_over_display_loss();

    // With no desktop mode known, the screen is taken to be the configured size, which puts the
    // window at 0,0.
    int screen_w = config.width, screen_h = config.height;
    screen_size(screen_w, screen_h);
    placement p = place_window(config.width, config.height, screen_w, screen_h, 0, 0, config.windowed);
    // The window is always created hidden and shown only at the end, after the resize and the
    // attach, and only when config.hidden is false.
    uint32_t flags = SDL_WINDOW_HIDDEN;
    if (!config.windowed) flags |= SDL_WINDOW_BORDERLESS;
    sdl_ = SDL_CreateWindow(config.title.c_str(), p.x, p.y, p.client_width, p.client_height, flags);
    if (!sdl_) {
        error_ = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_started_ = false;
        return false;
    }
    id_ = SDL_GetWindowID(sdl_);
    if (config.windowed) {
        // The frame is known only once the window exists: place it again so
        // that the frame, too, stays on the screen.
        int top = 0, left = 0, bottom = 0, right = 0;
        // All borders zero, or borders SDL cannot report, keep the first placement. Otherwise
        // p.x,p.y is the outer top-left, and SDL places the client area, so the left and top
        // borders are added back. Example: screen 1920x1080, client 1024x768, top border 30: outer
        // 1024x798 goes to 448,141, and the client goes to 448,171.
        if (SDL_GetWindowBordersSize(sdl_, &top, &left, &bottom, &right) == 0 && (top | left | bottom | right)) {
            p = place_window(config.width, config.height, screen_w, screen_h, left + right, top + bottom, true);
            SDL_SetWindowSize(sdl_, p.client_width, p.client_height);
            SDL_SetWindowPosition(sdl_, p.x + left, p.y + top);
        }
    }
    // A game is not interrupted by the screen saver or the monitor's power saving.
    SDL_DisableScreenSaver();
    // Attached only after every failure path, so a failed create leaves nothing registered with
    // the pump.
    attach_window(this);
    if (!config.hidden) SDL_ShowWindow(sdl_);
    return true;
}

// Each part runs only while its flag shows it is still held, so the destructor, create and callers
// can all call this repeatedly.
void window::destroy() {
    if (sdl_) {
        detach_window(this);
        if (capture_) release_capture();
        SDL_DestroyWindow(sdl_);
        sdl_ = nullptr;
        id_ = 0;
    }
    if (video_started_) {
        // SDL frees its cursors with the video system; ours go first.
        release_cursors();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_started_ = false;
    }
}

void window::set_title(const std::string& title_utf8) {
    config_.title = title_utf8;
    if (sdl_) SDL_SetWindowTitle(sdl_, title_utf8.c_str());
}

// Read back from SDL while the window exists; otherwise it is the title last given to create or
// set_title.
std::string window::title() const { return sdl_ ? std::string(SDL_GetWindowTitle(sdl_)) : config_.title; }

void window::client_size(int& width, int& height) const {
    width = config_.width;
    height = config_.height;
    if (sdl_) SDL_GetWindowSize(sdl_, &width, &height);
}

bool window::is_minimized() const { return sdl_ && (SDL_GetWindowFlags(sdl_) & SDL_WINDOW_MINIMIZED); }

void window::show() {
    if (sdl_) SDL_ShowWindow(sdl_);
}

void window::hide() {
    if (sdl_) SDL_HideWindow(sdl_);
}

bool window::visible() const { return sdl_ && (SDL_GetWindowFlags(sdl_) & SDL_WINDOW_SHOWN); }

bool window::enter_fullscreen(int, int, int) {
    if (!sdl_) return false;
    // Desktop fullscreen keeps the display's own mode. A failed switch is followed by a return to
    // windowed mode, and SDL's reason is kept in error_.
    if (SDL_SetWindowFullscreen(sdl_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        error_ = SDL_GetError();
        SDL_SetWindowFullscreen(sdl_, 0);
        return false;
    }
    return true;
}

bool window::leave_fullscreen() {
    if (!sdl_) return false;
    if (SDL_SetWindowFullscreen(sdl_, 0) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    // Restores the configured client size centred on the current desktop, computed with no frame.
    int screen_w = config_.width, screen_h = config_.height;
    screen_size(screen_w, screen_h);
    placement p = place_window(config_.width, config_.height, screen_w, screen_h, 0, 0, config_.windowed);
    SDL_SetWindowSize(sdl_, p.client_width, p.client_height);
    SDL_SetWindowPosition(sdl_, p.x, p.y);
    return true;
}

bool window::is_fullscreen() const { return sdl_ && (SDL_GetWindowFlags(sdl_) & SDL_WINDOW_FULLSCREEN); }

void window::set_capture() {
    if (!sdl_) return;
    capture_ = true;
    // Not every video driver can capture (the offscreen one cannot); the
    // engine only needs to know that it asked.
    SDL_CaptureMouse(SDL_TRUE);
}

void window::release_capture() {
    if (capture_) SDL_CaptureMouse(SDL_FALSE);
    capture_ = false;
}

void window::cursor_position(int& x, int& y) const {
    x = cursor_x_;
    y = cursor_y_;
}

namespace {

// One cache shared by all windows. It holds an SDL cursor per shape index, made on first use, and
// the shape last asked for. Slot 0 is never filled, because shape none hides the cursor instead.
struct cursor_cache {
    std::array<SDL_Cursor*, 7> cursors{};
    int shape = cursor_arrow;
};

cursor_cache& cursors() {
    static cursor_cache c;
    return c;
}

} // namespace

// kSystem is indexed by shape; its entry 0 is never read, because cursor_none returns earlier.
void set_cursor_shape(int index) {
    static constexpr SDL_SystemCursor kSystem[7] = {
        SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_SIZEALL,
        SDL_SYSTEM_CURSOR_SIZENS,    SDL_SYSTEM_CURSOR_SIZEWE,    SDL_SYSTEM_CURSOR_NO,
        SDL_SYSTEM_CURSOR_ARROW,
    };
    if (index < 0 || index > 6) return;
    cursor_cache& c = cursors();
    c.shape = index;
    // The shape is remembered even without SDL video, but nothing is created or shown until a
    // later call finds video running.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (index == cursor_none) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    if (!c.cursors[size_t(index)]) c.cursors[size_t(index)] = SDL_CreateSystemCursor(kSystem[index]);
    // Drivers without system cursors (offscreen) keep whatever they have.
    if (c.cursors[size_t(index)]) SDL_SetCursor(c.cursors[size_t(index)]);
    SDL_ShowCursor(SDL_ENABLE);
}

int cursor_shape() { return cursors().shape; }

void reset_window_system() {
    cursors().shape = cursor_arrow;
    // The shape "none" hid it, and SDL keeps that while any window lives.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(SDL_ENABLE);
    forget_injected_buttons();
    window::error_.clear();
}

// Each cached cursor is freed and its slot set to null, so set_cursor_shape makes it again when
// needed. destroy calls this before it quits SDL video.
void release_cursors() {
    for (SDL_Cursor*& c : cursors().cursors) {
        if (c) SDL_FreeCursor(c);
        c = nullptr;
    }
}

} // namespace pwin
