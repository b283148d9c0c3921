#pragma once
// Modal message boxes. On a desktop they are dialogs of their own (zenity, or
// SDL's box where zenity is missing, shown by a process of this program);
// with no display that anyone can see (no X11 or Wayland display reachable,
// or a headless SDL driver) the text goes to standard error, so that it is
// never lost.
#include <string>

namespace pwin {

// Result of a box that only has an OK button.
constexpr int message_box_ok = 1;

// Whether a display is reachable that a message box can be seen on.
bool display_available();

// Whether SDL's video driver of that name shows anything anyone can see: any
// driver but the headless ones ("offscreen", "dummy"), and those only when the
// user asked for them by name (SDL_VIDEODRIVER).
bool video_driver_usable(const char* driver);

// Shows an information box with an OK button; caption and text are UTF-8,
// and lines is the text as the box shows it, broken into its lines by the
// caller (the dialog wraps nothing itself). A box counts as shown only when
// its dialog ran. The box's process ends with the engine, and with an ending
// signal (psys::catch_ending_signals): once one is caught no box waits for a
// click, and the text goes to standard error instead.
int show_message_box(const std::string& caption, const std::string& text, const std::string& lines);

// Called first by main() with its arguments. In a process show_message_box
// started to show SDL's box, shows it and returns the status for main() to
// end with; elsewhere returns -1, and from then on SDL's box is shown by such
// a process of this program, which goes with the engine and with an ending
// signal as zenity does. A program whose main() never calls this shows SDL's
// box itself, where no signal takes it down.
int message_box_process(int argc, char** argv);

} // namespace pwin
