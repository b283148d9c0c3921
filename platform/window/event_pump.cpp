/*
 * Turns SDL events into window_event values and keeps them in one process-wide queue guarded by a
 * mutex. peek_event and next_event refill that queue from SDL only when it is empty. On the way,
 * translate keeps track of held mouse buttons, Shift, Control and Alt across events. Each attached
 * window's filter may take a translated event before it is queued. SDL events for windows that
 * were never attached are dropped. post_event, request_destroy and post_quit queue events
 * directly, and discard_events empties both queues and forgets the held-key state.
 */
#include "platform/window/event_pump.h"

#include "platform/system/ending_signals.h"
#include "platform/window/key_codes.h"
#include "platform/window/window.h"

#include <SDL.h>
#include <cmath>
#include <deque>
#include <mutex>
#include <vector>

namespace pwin {
namespace {

// An empty filter marks a window whose events always go to the shared queue; that window is also
// where a quit is sent.
struct attached {
    window* w;
    event_filter filter;
};

// There is a single instance, and every public function locks its mutex before touching the other
// fields.
struct pump_state {
    std::mutex mutex;
    std::deque<window_event> queue;
    std::vector<attached> windows;
    uint32_t buttons = 0;    // mk_ button flags held
    uint32_t modifiers = 0;  // mk_shift, mk_control as seen in key events
    bool alt = false;
};

pump_state& state() {
    static pump_state s;
    return s;
}

// A linear search by SDL window id; it returns null for a window that is not attached.
window* find_window(pump_state& s, uint32_t id) {
    for (attached& a : s.windows)
        if (a.w->id() == id) return a.w;
    return nullptr;
}

// Mouse events OR this live SDL state with the tracked modifiers, so a flag seen by either source
// is reported.
uint32_t sdl_modifier_flags() {
    uint32_t f = 0;
    SDL_Keymod m = SDL_GetModState();
    if (m & KMOD_SHIFT) f |= mk_shift;
    if (m & KMOD_CTRL) f |= mk_control;
    return f;
}

// Unknown buttons give 0, so the later set or clear leaves the held flags unchanged.
uint32_t button_flag(uint8_t sdl_button) {
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return mk_lbutton;
    case SDL_BUTTON_RIGHT: return mk_rbutton;
    case SDL_BUTTON_MIDDLE: return mk_mbutton;
    case SDL_BUTTON_X1: return mk_xbutton1;
    case SDL_BUTTON_X2: return mk_xbutton2;
    default: return 0;
    }
}

// Alt is kept as a separate bool because it has no mk_ flag. Keys other than Shift, Control and
// Alt change nothing.
void track_modifier(pump_state& s, SDL_Scancode sc, bool down) {
    uint32_t flag = 0;
    if (sc == SDL_SCANCODE_LSHIFT || sc == SDL_SCANCODE_RSHIFT) flag = mk_shift;
    if (sc == SDL_SCANCODE_LCTRL || sc == SDL_SCANCODE_RCTRL) flag = mk_control;
    if (sc == SDL_SCANCODE_LALT || sc == SDL_SCANCODE_RALT) s.alt = down;
    if (flag) s.modifiers = down ? (s.modifiers | flag) : (s.modifiers & ~flag);
}

// Translates one SDL event; false when it means nothing to the engine.
bool translate(pump_state& s, const SDL_Event& e, window_event& out) {
    // The event is reset so that fields a case does not set keep their defaults.
    out = window_event{};
    switch (e.type) {
    case SDL_QUIT:
        // A signal or the session ending: nobody is there to answer a
        // question, so the window goes (the game still shuts down in order
        // and keeps its settings) rather than being offered the close box.
        out.kind = event_kind::destroy;
        // Addressed to the first window without a filter of its own: a
        // helper window made earlier (the debug window) would only hide.
        out.window_id = 0;
        // If there are no attached windows, or every one has a filter, window_id stays 0.
        for (const auto& a : s.windows)
            if (!a.filter) {
                out.window_id = a.w->id();
                break;
            }
        return true;
    case SDL_WINDOWEVENT: {
        if (!find_window(s, e.window.windowID)) return false;
        out.window_id = e.window.windowID;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.kind = event_kind::activate;
            out.active = true;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Keys and buttons released elsewhere never reach us.
            s.buttons = 0;
            s.modifiers = 0;
            s.alt = false;
            out.kind = event_kind::activate;
            out.active = false;
            return true;
        case SDL_WINDOWEVENT_CLOSE:
            out.kind = event_kind::close_request;
            return true;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.kind = event_kind::moved;
            return true;
        default:
            return false;
        }
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A key event with window id 0, meaning no focused window, is still translated.
        if (!find_window(s, e.key.windowID) && e.key.windowID != 0) return false;
        const bool down = e.type == SDL_KEYDOWN;
        const SDL_Scancode sc = e.key.keysym.scancode;
        // Order matters here: Alt's own key-down sets alt before it is read, and Alt's key-up
        // reads alt before clearing it. So pressing and releasing Alt give sys_key_down and then
        // sys_key_up.
        if (down) track_modifier(s, sc, true);
        const bool alt = s.alt;
        if (!down) track_modifier(s, sc, false);
        const uint8_t vk = virtual_key_from_scancode(sc, e.key.keysym.sym);
        if (vk == 0) return false;
        // The menu key and F10 count as system keys even with Alt up.
        const bool sys = alt || vk == vk_menu || vk == vk_f10;
        out.window_id = e.key.windowID;
        out.kind = sys ? (down ? event_kind::sys_key_down : event_kind::sys_key_up)
                       : (down ? event_kind::key_down : event_kind::key_up);
        out.vk = vk;
        // The last flag is set only while Alt is held, not for a bare F10.
        out.key_data = key_message_data(device_key_from_scancode(sc), down, down && e.key.repeat, sys && alt);
        return true;
    }
    case SDL_MOUSEMOTION: {
        window* w = find_window(s, e.motion.windowID);
        // Mouse events that SDL synthesizes from touch input are ignored.
        if (!w || e.motion.which == SDL_TOUCH_MOUSEID) return false;
        w->note_cursor_position(e.motion.x, e.motion.y);
        out.window_id = e.motion.windowID;
        out.kind = event_kind::mouse_move;
        out.x = e.motion.x;
        out.y = e.motion.y;
        out.buttons = s.buttons | s.modifiers | sdl_modifier_flags();
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        window* w = find_window(s, e.button.windowID);
        if (!w || e.button.which == SDL_TOUCH_MOUSEID) return false;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        const uint32_t flag = button_flag(e.button.button);
        // The held-button state is updated before the switch below, so X1 and X2 still count in
        // later events even though they send nothing themselves.
        s.buttons = down ? (s.buttons | flag) : (s.buttons & ~flag);
        w->note_cursor_position(e.button.x, e.button.y);
        switch (e.button.button) {
        case SDL_BUTTON_LEFT: out.button = mouse_button::left; break;
        case SDL_BUTTON_RIGHT: out.button = mouse_button::right; break;
        case SDL_BUTTON_MIDDLE: out.button = mouse_button::middle; break;
        default: return false;  // extra buttons send no button messages
        }
        out.window_id = e.button.windowID;
        if (!down)
            out.kind = event_kind::button_up;
        else if (w->wants_double_clicks() && e.button.clicks >= 2 && e.button.clicks % 2 == 0)
            out.kind = event_kind::button_dblclk;
        else
            out.kind = event_kind::button_down;
        out.x = e.button.x;
        out.y = e.button.y;
        out.buttons = s.buttons | s.modifiers | sdl_modifier_flags();
        return true;
    }
    case SDL_MOUSEWHEEL: {
        window* w = find_window(s, e.wheel.windowID);
        if (!w || e.wheel.which == SDL_TOUCH_MOUSEID) return false;
        // The fractional value is preferred; when it is zero, the whole-notch value is used
        // instead.
        float notches = e.wheel.preciseY;
        if (notches == 0.0f) notches = float(e.wheel.y);
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        // Scales notches to wheel_delta units and rounds to the nearest integer; for example, half
        // a notch gives half of wheel_delta.
        const int32_t delta = int32_t(std::lround(notches * float(wheel_delta)));
        if (delta == 0) return false;  // a horizontal wheel
        out.window_id = e.wheel.windowID;
        out.kind = event_kind::wheel;
        out.wheel = delta;
        // The wheel event's position comes from the last cursor position noted on this window.
        w->cursor_position(out.x, out.y);
        out.buttons = s.buttons | s.modifiers | sdl_modifier_flags();
        return true;
    }
    default:
        return false;
    }
}

// Queues what an SDL event means, unless a window's filter takes it.
void deliver(pump_state& s, const SDL_Event& e) {
    window_event we;
    if (!translate(s, e, we)) return;
    // Filters run in the order the windows were attached, and the first one that returns true
    // consumes the event.
    for (attached& a : s.windows)
        if (a.filter && a.filter(we)) return;
    s.queue.push_back(we);
}

// Drains SDL's queue into ours. Called with the state's mutex held.
void pump_sdl(pump_state& s) {
    // An ending signal caught (psys::catch_ending_signals) ends the window
    // as SDL's own handler would, had it been left to take the signal.
    if (psys::take_ending_signal()) {
        // The synthetic quit goes through translate, so it becomes a destroy addressed to the
        // first window without a filter. This happens even when SDL events were never initialized.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        deliver(s, quit);
    }
    // Without the SDL events subsystem, only the signal check above runs.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_PumpEvents();
    // SDL's queue is drained one event at a time until it is empty.
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) deliver(s, e);
}

} // namespace

bool peek_event() {
    pump_state& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // SDL is pumped only when the queue is empty, so events already queued or posted are returned
    // first, in order.
    if (s.queue.empty()) pump_sdl(s);
    return !s.queue.empty();
}

bool next_event(window_event& out) {
    pump_state& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.queue.empty()) pump_sdl(s);
    if (s.queue.empty()) return false;
    out = s.queue.front();
    s.queue.pop_front();
    return true;
}

// Posted events skip translate and the window filters.
void post_event(const window_event& e) {
    pump_state& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.queue.push_back(e);
}

void request_destroy(uint32_t window_id) {
    window_event e;
    e.kind = event_kind::destroy;
    e.window_id = window_id;
    post_event(e);
}

void post_quit() {
    window_event e;
    // window_id keeps its default because a quit is not addressed to any window.
    e.kind = event_kind::quit;
    post_event(e);
}

void discard_events() {
    pump_state& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.queue.clear();
    // SDL's pending events are flushed too, so stale input cannot arrive later. The held state is
    // cleared because the matching release events were thrown away.
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    s.buttons = 0;
    s.modifiers = 0;
    s.alt = false;
}

void attach_window(window* w, event_filter filter) {
    pump_state& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (attached& a : s.windows)
        if (a.w == w) {
            // Re-attaching a window with an empty filter keeps its old filter, and the window is
            // never listed twice.
            if (filter) a.filter = std::move(filter);
            return;
        }
    s.windows.push_back({w, std::move(filter)});
}

void detach_window(window* w) {
    pump_state& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Only the single entry for this window is removed. Events already queued for it remain in the
    // queue.
    for (size_t i = 0; i < s.windows.size(); ++i)
        if (s.windows[i].w == w) {
            s.windows.erase(s.windows.begin() + std::ptrdiff_t(i));
            return;
        }
}

} // namespace pwin
