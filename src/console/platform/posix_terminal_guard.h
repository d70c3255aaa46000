// The guard of the terminal's settings while the program waits at it in a mode of its own: the
// pause's single keys, the line editor's. Whatever ends or stops the program during that wait,
// the terminal gets its settings back first, and the signal reaches this process alone. The
// pause and the editor never wait at once, so there is one guard.
#pragma once

#include <termios.h>

#include <csignal>

namespace console::platform {

struct GuardedMode {
  termios before;  // the terminal's settings as the wait found them
  termios own;     // those the program waits in
};

// The settings of a wait for single keys, the pause's and the line editor's: a key at a time,
// unseen by the terminal's own echo, and nothing else of `before` changed that a key typed would
// meet. Ctrl+C stays a signal or a key as the user chose, the erase and kill characters stay the
// user's, and Ctrl+V and the like reach the program.
termios single_key_settings(const termios& before);

// Only the terminal's foreground process group may change its settings; a job in the background
// that tried would be stopped for it, even while it is being killed. A terminal that is not the
// program's controlling terminal (under setsid, or su, which starts a session of its own) has no
// job control for the program: nothing stops it there, and its settings are free to set. The
// terminal is asked once between two continues of the program, once the guard counts them.
// Leaves errno as it was, so that a failure met before it is still the one reported.
bool may_change_settings();

// Puts the guard in place until end_guard, the terminal in `mode.own`, and holds back Ctrl+Z,
// continues and resizes (signals_that_draw_again) until then. From then on a signal whose default
// action ends the program gives the terminal `mode.before` and ends it by that same signal;
// Ctrl+Z gives it `mode.before` while the program is stopped, and a continue in the foreground
// puts `mode.own` back. A signal the program was started ignoring (as under nohup), or handling,
// is left as it was. Returns the signal mask the guard found, that of the wait for a key.
sigset_t start_guard(const GuardedMode& mode);

// Whether the terminal is in a mode of the wait's: one the guard could set, as a job in the
// foreground (or at a terminal with no job control for the program) can.
bool in_own_mode();

// Notes that the terminal has its settings from before the wait again, given back by another
// part (the line editor): the guard need not set them once more.
void note_settings_given_back();

// Ends the guard, giving the terminal `before` first, and puts back the signal mask `found` that
// start_guard returned.
void end_guard(const sigset_t& found);

// Whether the terminal's settings are the wait's own ones now: one tcgetattr.
bool own_settings_in_place();

// Puts the terminal in the wait's own mode again, after another part set it to a mode of that
// part's, unless `theirs_are_own` says that mode is the same.
void take_own_settings_back(bool theirs_are_own);

// Whether two settings of the terminal are the same in every field and control character.
bool same_settings(const termios& one, const termios& other);

// Whether the program came back from a stop, was continued without one (a bare SIGCONT, or a
// Ctrl+Z that could not stop it), or the terminal was resized, since the last call: the wait
// then has to draw what it showed afresh or in place. Called while Ctrl+Z, continues and resizes
// are blocked.
bool take_return_from_stop();
bool take_continue();
bool take_resize();

// Ctrl+Z, a continue and a resize: the signals after which a wait draws again what it showed,
// which it holds back but while it waits for a key.
sigset_t signals_that_draw_again();

}  // namespace console::platform
