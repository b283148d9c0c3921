#pragma once
// The signals that ask the program to end: SIGTERM (a logout, a service
// manager, kill), SIGINT (Control-C in its terminal) and SIGHUP (its terminal
// closed, an ssh session dropped). Caught, they are noted instead of ending
// the process where it stands: the message pump turns each into the window's
// end, so that what the player unlocked is written, and a dialog on show
// goes down at once instead of holding the end up until someone clicks it.

namespace psys {

// From now on each ending signal is caught and noted. One the process was
// started ignoring (nohup) stays ignored, and so does one another handler
// already took.
void catch_ending_signals();
// The last ending signal caught, or 0.
int ending_signal();
// Whether one was caught since the last call: each is taken once.
bool take_ending_signal();
// A descriptor that turns readable for poll() once an ending signal was
// caught, and stays so; -1 before catch_ending_signals.
int ending_signal_fd();

// In a program a tied run started (run_tied), which leads a process group of
// its own: from now on an ending signal, the tie's SIGTERM among them, ends
// the whole group, so that what this process starts (before or after this
// call) goes with it, and the process ends as by the signal. Where the process
// leads no group it ends alone. A signal ignored stays ignored, as above.
void end_group_at_ending_signal();

} // namespace psys
