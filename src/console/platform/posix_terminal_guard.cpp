// The terminal's guard against signals. The state below (GuardState) is all that the signal
// handlers reach, and every handler ends, stops or notes by itself: no signal is ever
// passed on to the process group, which may hold the shell that started the program.
//
// The handlers are put in place at the first guarded wait and stay for the rest of the process:
// outside a wait they find the terminal in no mode of the program's and do what the signal's
// default action does, so a wait costs no change of the signals' actions, however many there are.
#include "posix_terminal_guard.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>

namespace console::platform {

namespace {

// Whether the program may change the terminal's settings, as last asked (may_change_settings).
enum ForegroundKnown : sig_atomic_t { foreground_unknown, may_set, may_not_set };

// The state of the guard, in one value at file scope: the signal handlers reach it, and a handler
// is handed nothing but the signal.
struct GuardState {
  // The settings of the guarded wait. The signal handlers read them only while own_mode_on is
  // set, which happens after they are set.
  termios settings_before;
  termios own_settings;

  // Whether the terminal is in the wait's own mode now, and whether the guard is in place.
  volatile sig_atomic_t own_mode_on;
  volatile sig_atomic_t guarding;

  // What happened during the wait that it has to draw again for.
  volatile sig_atomic_t returned_from_stop;
  volatile sig_atomic_t continued;
  volatile sig_atomic_t resized;

  // How many continues the program has had: one during Ctrl+Z's stop tells that it did stop.
  volatile sig_atomic_t continues;

  // The program's process group, which it never changes, asked once; safe in a signal handler,
  // where at worst it is asked again.
  volatile sig_atomic_t process_group;

  // The foreground as last asked, and the continues the program had then. Only job control
  // moves the program between the foreground and the background, and it continues the program
  // when it does (fg, bg, and the continue after a stop): the answer holds until the next
  // continue, as long as this guard counts the continues.
  volatile sig_atomic_t foreground_known;
  volatile sig_atomic_t foreground_known_at;
  volatile sig_atomic_t continues_counted;

  // Whether the handlers are in place, from the first guarded wait on.
  bool handlers_in_place;
};

GuardState guard = {};

pid_t own_process_group() {
  if (guard.process_group == 0) {
    guard.process_group = getpgrp();
  }
  return guard.process_group;
}

// Safe in a signal handler, as is everything it calls.
void enter_own_mode() {
  if (guard.guarding != 0 && guard.own_mode_on == 0 && may_change_settings() &&
      tcsetattr(STDIN_FILENO, TCSANOW, &guard.own_settings) == 0) {
    guard.own_mode_on = 1;
  }
}

// Safe in a signal handler.
void give_back_settings() {
  if (guard.own_mode_on != 0 && may_change_settings() &&
      tcsetattr(STDIN_FILENO, TCSANOW, &guard.settings_before) == 0) {
    guard.own_mode_on = 0;
  }
}

// A signal whose default action ends the program; those that stop it are guarded apart.
bool ends_the_program(int signal) {
  switch (signal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGCONT:
    case SIGURG:
    case SIGWINCH:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
      return false;
    default:
      return true;
  }
}

void set_action(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

extern "C" void give_back_and_end(int signal) {
  give_back_settings();
  set_action(signal, SIG_DFL);
  // Delivered once the handler returns, now with the default action: the program ends as the
  // signal would have ended it.
  raise(signal);
}

extern "C" void give_back_and_stop(int signal) {
  const int saved_errno = errno;
  give_back_settings();
  set_action(signal, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  const sig_atomic_t continues_before = guard.continues;
  // A process group that no shell waits on (the terminal's own command, as under xterm -e)
  // cannot be stopped by Ctrl+Z: the system drops the stop, and this returns at once.
  raise(signal);
  set_action(signal, give_back_and_stop);
  enter_own_mode();
  // The continue that ends a stop is handled before the stop's raise returns.
  if (guard.continues != continues_before) {
    guard.returned_from_stop = 1;
  } else {
    guard.continued = 1;
  }
  errno = saved_errno;
}

// A job guard.continued in the foreground waits in its own mode again, also when it was stopped for
// reading from the background.
extern "C" void continue_waiting(int /*signal*/) {
  const int saved_errno = errno;
  guard.continues = guard.continues + 1;
  enter_own_mode();
  guard.continued = 1;
  errno = saved_errno;
}

extern "C" void note_resize(int /*signal*/) { guard.resized = 1; }

void (*guard_for(int signal))(int) {
  switch (signal) {
    case SIGTSTP:
      return give_back_and_stop;
    case SIGCONT:
      return continue_waiting;
    case SIGWINCH:
      return note_resize;
    default:
      return ends_the_program(signal) ? give_back_and_end : nullptr;
  }
}

// Whether the program was started with the default action for `signal`: one it was started
// ignoring (as under nohup) stays ignored, and a handler of another part's (a sanitizer's) stays.
bool has_default_action(int signal) {
  struct sigaction found = {};
  return sigaction(signal, nullptr, &found) == 0 && (found.sa_flags & SA_SIGINFO) == 0 &&
         found.sa_handler == SIG_DFL;
}

// The actions found are read once: they are those the program started with, as nothing else in
// it changes them.
void guard_terminal_against_signals_once() {
  if (guard.handlers_in_place) {
    return;
  }
  guard.handlers_in_place = true;
  for (int signal = 1; signal < NSIG; ++signal) {
    void (*handler)(int) = guard_for(signal);
    if (handler != nullptr && has_default_action(signal)) {
      set_action(signal, handler);
      if (signal == SIGCONT) {
        guard.continues_counted = 1;
      }
    }
  }
}

bool take_flag(volatile sig_atomic_t& flag) {
  const bool was_set = flag != 0;
  flag = 0;
  return was_set;
}

}  // namespace

bool may_change_settings() {
  const sig_atomic_t continues_now = guard.continues;
  if (guard.continues_counted != 0 && guard.foreground_known != foreground_unknown &&
      guard.foreground_known_at == continues_now) {
    return guard.foreground_known == may_set;
  }
  const int saved_errno = errno;
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  const bool free_to_set = foreground == own_process_group() || (foreground < 0 && errno == ENOTTY);
  errno = saved_errno;
  // The answer first: a handler that comes between the two finds the count it was asked at
  // older than the guard.continues, and asks again.
  guard.foreground_known = free_to_set ? may_set : may_not_set;
  guard.foreground_known_at = continues_now;
  return free_to_set;
}

termios single_key_settings(const termios& before) {
  termios own = before;
  own.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  // Characters that only the terminal's own line and its extensions read: off, as libedit's
  // mode has them, so that its mode and this one are mostly the same. Before VMIN and VTIME,
  // which share their places with VEOF and VEOL on some systems.
  for (const int unused : {VEOF, VREPRINT, VWERASE, VLNEXT}) {
    own.c_cc[unused] = _POSIX_VDISABLE;
  }
  own.c_cc[VMIN] = 1;
  own.c_cc[VTIME] = 0;
  return own;
}

// The terminal counts as in the wait's own mode from before it is set, so that a signal that ends
// the program meanwhile gives it `before`, which it may still have, rather than leave it set.
void claim_own_mode() {
  guard.own_mode_on = 1;
  if (!may_change_settings() || tcsetattr(STDIN_FILENO, TCSANOW, &guard.own_settings) != 0) {
    guard.own_mode_on = 0;
  }
}

// Only the signals that draw again are blocked: the handlers of the others read the settings
// only while guard.own_mode_on is set, which comes after the settings and the flags are in place.
sigset_t start_guard(const GuardedMode& mode) {
  const sigset_t drawing_again = signals_that_draw_again();
  sigset_t found;
  sigprocmask(SIG_BLOCK, &drawing_again, &found);
  guard.settings_before = mode.before;
  guard.own_settings = mode.own;
  guard.returned_from_stop = 0;
  guard.continued = 0;
  guard.resized = 0;
  guard_terminal_against_signals_once();
  std::atomic_signal_fence(std::memory_order_seq_cst);
  guard.guarding = 1;
  claim_own_mode();
  return found;
}

bool in_own_mode() { return guard.own_mode_on != 0; }

void note_settings_given_back() { guard.own_mode_on = 0; }

// The signals that could draw again stay blocked until the guard is gone, so that none of them
// finds it half ended.
void end_guard(const sigset_t& found) {
  give_back_settings();
  guard.guarding = 0;
  guard.own_mode_on = 0;
  sigprocmask(SIG_SETMASK, &found, nullptr);
}

bool same_settings(const termios& one, const termios& other) {
  return one.c_iflag == other.c_iflag && one.c_oflag == other.c_oflag &&
         one.c_cflag == other.c_cflag && one.c_lflag == other.c_lflag &&
         std::equal(std::begin(one.c_cc), std::end(one.c_cc), std::begin(other.c_cc)) &&
         cfgetispeed(&one) == cfgetispeed(&other) && cfgetospeed(&one) == cfgetospeed(&other);
}

bool own_settings_in_place() {
  termios now;
  return tcgetattr(STDIN_FILENO, &now) == 0 && same_settings(now, guard.own_settings);
}

// Another part's mode is already one to give `before` back from, whether or not the wait's own
// can be set over it.
void take_own_settings_back(bool theirs_are_own) {
  if (guard.guarding == 0) {
    return;
  }
  guard.own_mode_on = 1;
  if (!theirs_are_own && may_change_settings()) {
    tcsetattr(STDIN_FILENO, TCSANOW, &guard.own_settings);
  }
}

bool take_return_from_stop() { return take_flag(guard.returned_from_stop); }

bool take_continue() { return take_flag(guard.continued); }

bool take_resize() { return take_flag(guard.resized); }

sigset_t signals_that_draw_again() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTSTP);
  sigaddset(&signals, SIGCONT);
  sigaddset(&signals, SIGWINCH);
  return signals;
}

}  // namespace console::platform
