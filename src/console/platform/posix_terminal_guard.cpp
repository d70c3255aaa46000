// The terminal's guard against signals. The settings and the flags below are all that the
// signal handlers reach, and every handler ends, stops or notes by itself: no signal is ever
// passed on to the process group, which may hold the shell that started the program.
#include "posix_terminal_guard.h"

#include <unistd.h>

#include <cerrno>

namespace console::platform {

namespace {

// The settings of the guarded wait. The signal handlers read them, so they are set before any
// handler is in place.
termios settings_before;
termios own_settings;

// Whether the terminal is in the wait's own mode now, and whether the guard is in place.
volatile sig_atomic_t own_mode_on = 0;
volatile sig_atomic_t guarding = 0;

// What happened during the wait that it has to draw again for.
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;

// Safe in a signal handler, as is everything it calls.
void enter_own_mode() {
  if (guarding != 0 && own_mode_on == 0 && may_change_settings() &&
      tcsetattr(STDIN_FILENO, TCSANOW, &own_settings) == 0) {
    own_mode_on = 1;
  }
}

// Safe in a signal handler.
void give_back_settings() {
  if (own_mode_on != 0 && may_change_settings() &&
      tcsetattr(STDIN_FILENO, TCSANOW, &settings_before) == 0) {
    own_mode_on = 0;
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
  raise(signal);
  // Continued, in the foreground or not.
  set_action(signal, give_back_and_stop);
  enter_own_mode();
  continued = 1;
  errno = saved_errno;
}

// A job continued in the foreground waits in its own mode again, also when it was stopped for
// reading from the background.
extern "C" void continue_waiting(int /*signal*/) {
  const int saved_errno = errno;
  enter_own_mode();
  continued = 1;
  errno = saved_errno;
}

extern "C" void note_resize(int /*signal*/) { resized = 1; }

void (*guard_for(int signal, bool notes_resizes))(int) {
  switch (signal) {
    case SIGTSTP:
      return give_back_and_stop;
    case SIGCONT:
      return continue_waiting;
    case SIGWINCH:
      return notes_resizes ? note_resize : nullptr;
    default:
      return ends_the_program(signal) ? give_back_and_end : nullptr;
  }
}

void guard_terminal_against_signals(ActionsBeforeGuard& found, bool notes_resizes) {
  for (int signal = 1; signal < NSIG; ++signal) {
    void (*guard)(int) = guard_for(signal, notes_resizes);
    found.guarded[signal] =
        guard != nullptr && sigaction(signal, nullptr, &found.actions[signal]) == 0 &&
        // A signal the program was started ignoring (as under nohup) stays ignored.
        found.actions[signal].sa_handler != SIG_IGN;
    if (found.guarded[signal]) {
      set_action(signal, guard);
    }
  }
}

void restore_signal_actions(const ActionsBeforeGuard& found) {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (found.guarded[signal]) {
      sigaction(signal, &found.actions[signal], nullptr);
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
  const int saved_errno = errno;
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  const bool free_to_set = foreground == getpgrp() || (foreground < 0 && errno == ENOTTY);
  errno = saved_errno;
  return free_to_set;
}

void start_guard(const GuardedMode& mode, ActionsBeforeGuard& found) {
  settings_before = mode.before;
  own_settings = mode.own;
  continued = 0;
  resized = 0;
  guard_terminal_against_signals(found, mode.notes_resizes);
  without_signals([&] {
    guarding = 1;
    if (mode.entered_elsewhere) {
      own_mode_on = 1;
    } else {
      enter_own_mode();
    }
  });
}

void end_guard(const ActionsBeforeGuard& found, bool give_back) {
  without_signals([&] {
    guarding = 0;
    if (give_back) {
      give_back_settings();
    } else {
      own_mode_on = 0;
    }
  });
  restore_signal_actions(found);
}

void change_own_settings(const termios& own) { own_settings = own; }

bool take_continue() { return take_flag(continued); }

bool take_resize() { return take_flag(resized); }

}  // namespace console::platform
