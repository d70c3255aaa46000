// The pause at the keyboard on POSIX systems. There is no command processor to pause here: the
// program puts the terminal in single-key mode and takes one key press itself. Whatever ends or
// stops the program during that wait, the terminal gets its settings back first; the settings
// and the flags below are all that the signal handlers reach.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "key_press.h"
#include "platform.h"

namespace console::platform {

namespace {

// The terminal's settings as the pause found them, and those it waits for a key in. The signal
// handlers read them, so they are set before any handler is in place.
termios settings_before_pause;
termios single_key_settings;

// Whether the terminal is in the pause's single-key mode now, and whether the pause is waiting.
volatile sig_atomic_t single_key_on = 0;
volatile sig_atomic_t pausing = 0;

// Only the terminal's foreground process group may change its settings; a job in the background
// that tried would be stopped for it, even while it is being killed. A terminal that is not the
// program's controlling terminal (under setsid, or su, which starts a session of its own) has no
// job control for the program: nothing stops it there, and its settings are free to set. Leaves
// errno as it was, so that a failure met before it is still the one reported.
bool may_change_settings() {
  const int saved_errno = errno;
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  const bool free_to_set = foreground == getpgrp() || (foreground < 0 && errno == ENOTTY);
  errno = saved_errno;
  return free_to_set;
}

// Safe in a signal handler, as is everything it calls.
void enter_single_key_mode() {
  if (pausing != 0 && single_key_on == 0 && may_change_settings() &&
      tcsetattr(STDIN_FILENO, TCSANOW, &single_key_settings) == 0) {
    single_key_on = 1;
  }
}

// Safe in a signal handler.
void give_back_settings() {
  if (single_key_on != 0 && may_change_settings() &&
      tcsetattr(STDIN_FILENO, TCSANOW, &settings_before_pause) == 0) {
    single_key_on = 0;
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

constexpr int signal_count = NSIG;

// The actions the pause found, for those signals it guards against while it waits.
struct ActionsBeforePause {
  struct sigaction actions[signal_count];
  bool guarded[signal_count];
};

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
  enter_single_key_mode();
  errno = saved_errno;
}

// A job continued in the foreground waits for its key in single-key mode again, also when it
// was stopped for reading from the background.
extern "C" void continue_waiting(int /*signal*/) {
  const int saved_errno = errno;
  enter_single_key_mode();
  errno = saved_errno;
}

void (*guard_for(int signal))(int) {
  if (signal == SIGTSTP) {
    return give_back_and_stop;
  }
  if (signal == SIGCONT) {
    return continue_waiting;
  }
  return ends_the_program(signal) ? give_back_and_end : nullptr;
}

void guard_terminal_against_signals(ActionsBeforePause& before) {
  for (int signal = 1; signal < signal_count; ++signal) {
    void (*guard)(int) = guard_for(signal);
    before.guarded[signal] =
        guard != nullptr && sigaction(signal, nullptr, &before.actions[signal]) == 0 &&
        // A signal the program was started ignoring (as under nohup) stays ignored.
        before.actions[signal].sa_handler != SIG_IGN;
    if (before.guarded[signal]) {
      set_action(signal, guard);
    }
  }
}

void restore_signal_actions(const ActionsBeforePause& before) {
  for (int signal = 1; signal < signal_count; ++signal) {
    if (before.guarded[signal]) {
      sigaction(signal, &before.actions[signal], nullptr);
    }
  }
}

// Runs `change` with no signal in between, so that a handler never meets the terminal's state
// half changed.
template <class Change>
void without_signals(Change change) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  change();
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Reads one byte of a key; false at the end of the input or on an error.
bool read_key_byte(unsigned char& byte) {
  return read_some(reinterpret_cast<char*>(&byte), 1) == 1;
}

// The rest of a key's bytes arrive together with its first; a lone Esc is over after this long.
constexpr int rest_of_key_milliseconds = 100;

bool key_byte_follows(unsigned char& byte) {
  pollfd watched = {STDIN_FILENO, POLLIN, 0};
  return poll(&watched, 1, rest_of_key_milliseconds) == 1 && read_key_byte(byte);
}

// Takes the bytes of one key press and no more: what was typed after it stays for the readings.
void take_one_key(bool keys_in_utf8) {
  unsigned char byte = 0;
  if (!read_key_byte(byte)) {
    return;
  }
  KeyPress key;
  add_key_byte(key, byte);
  while (!key_is_whole(key, keys_in_utf8) && key_byte_follows(byte)) {
    add_key_byte(key, byte);
  }
}

}  // namespace

bool pause_at_keyboard(const Screen& screen, std::string_view prompt) {
  if (tcgetattr(STDIN_FILENO, &settings_before_pause) != 0) {
    return write_to_screen(screen, prompt) && write_all("\n", 1);
  }
  single_key_settings = settings_before_pause;
  single_key_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  single_key_settings.c_cc[VMIN] = 1;
  single_key_settings.c_cc[VTIME] = 0;
  ActionsBeforePause before{};
  guard_terminal_against_signals(before);
  without_signals([] {
    pausing = 1;
    enter_single_key_mode();
  });
  // The prompt shows only once typing is no longer echoed, so a key pressed the moment it
  // appears stays off the screen.
  const bool shown = write_to_screen(screen, prompt);
  if (shown) {
    take_one_key(screen.keys_in_utf8);
  }
  without_signals([] {
    pausing = 0;
    give_back_settings();
  });
  restore_signal_actions(before);
  return shown && write_all("\n", 1);
}

}  // namespace console::platform
