// The pause at the keyboard on POSIX systems. There is no command processor to pause here: the
// program puts the terminal in single-key mode and takes one key press itself, by the grammar
// every reader of keys shares (key_press.h). Whatever ends or stops the program during that
// wait, the terminal gets its settings back first (posix_terminal_guard.h), and after Ctrl+Z and
// fg the prompt is shown again on the line the shell left.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "interruption.h"
#include "key_press.h"
#include "platform.h"
#include "posix_keyboard.h"
#include "posix_terminal_guard.h"

namespace console::platform {

namespace {

// The rest of a key's bytes arrive together with its first; a lone Esc is over after this long.
constexpr int rest_of_key_milliseconds = 100;

// The bytes of the pause's key: those typed ahead first, then the terminal's.
struct PauseKeys {
  KeysTypedAhead& typed_ahead;
  const Cp1251Conversion& screen;
  std::string_view prompt;
  // The signal mask of the wait for the first byte, which lets through Ctrl+Z's return.
  sigset_t mask_while_waiting;
  bool first = true;
  bool shown = true;

  int operator()() {
    const int kept = typed_ahead.take();
    const bool first_byte = first;
    first = false;
    if (kept != nothing_typed_ahead) {
      return kept == end_of_input_typed ? 0x04 : kept;
    }
    if (first_byte && !in_own_mode()) {
      return byte_read_in_the_background();
    }
    if (first_byte ? !wait_for_first_byte() : !byte_follows()) {
      return no_byte;
    }
    return byte_read();
  }

  static int byte_read() {
    unsigned char byte = 0;
    const ssize_t count = retried_on_interruption([&] { return ::read(STDIN_FILENO, &byte, 1); });
    return count == 1 ? byte : no_byte;
  }

  // A job in the background, which the guard could not give the pause's mode, is stopped by its
  // read from the terminal until fg, which continues it in that mode (posix_terminal_guard.h):
  // the continue is let through meanwhile.
  int byte_read_in_the_background() {
    sigset_t held;
    sigprocmask(SIG_SETMASK, &mask_while_waiting, &held);
    const int byte = byte_read();
    sigprocmask(SIG_SETMASK, &held, nullptr);
    return byte;
  }

  // After fg the shell has left the cursor at the start of a line of its own: the prompt goes
  // there again.
  bool wait_for_first_byte() {
    for (;;) {
      pollfd watched = {STDIN_FILENO, POLLIN, 0};
      const int ready = ppoll(&watched, 1, nullptr, &mask_while_waiting);
      take_continue();
      take_resize();
      if (take_return_from_stop()) {
        shown = shown && write_to_screen(screen, prompt);
      }
      if (ready > 0) {
        return true;
      }
      if (ready < 0 && errno != EINTR) {
        return false;
      }
    }
  }

  static bool byte_follows() {
    pollfd watched = {STDIN_FILENO, POLLIN, 0};
    return retried_on_interruption([&] { return poll(&watched, 1, rest_of_key_milliseconds); }) ==
           1;
  }
};

// Takes the bytes of one key press and no more: what was typed after it stays for the readings.
// The signals after which the prompt is shown again are held back but during the wait for the
// key's first byte.
bool take_one_key(KeysTypedAhead& typed_ahead, const Cp1251Conversion& screen,
                  std::string_view prompt, const sigset_t& mask) {
  PauseKeys keys{typed_ahead, screen, prompt, mask};
  const KeyPress key = read_key(keys, screen.keys_in_utf8);
  if (key.left_over != -1) {
    typed_ahead.put_back(key.left_over);
  }
  return keys.shown;
}

}  // namespace

bool pause_at_keyboard(const Cp1251Conversion& screen, std::string_view prompt) {
  GuardedMode mode{};
  if (tcgetattr(STDIN_FILENO, &mode.before) != 0) {
    return write_to_screen(screen, prompt) && write_all("\n", 1);
  }
  KeysTypedAhead& typed_ahead = keys_typed_ahead();
  typed_ahead.take_line_mode_typed_ahead(mode.before);
  mode.own = single_key_settings(mode.before);
  // A Ctrl+Z from here on stops the program only once it waits for the key, so that the prompt
  // is shown again after fg exactly when it was shown before the stop.
  const sigset_t mask_while_waiting = start_guard(mode);
  // The prompt shows only once typing is no longer echoed, so a key pressed the moment it
  // appears stays off the screen.
  bool shown = write_to_screen(screen, prompt);
  if (shown) {
    shown = take_one_key(typed_ahead, screen, prompt, mask_while_waiting);
  }
  end_guard(mask_while_waiting);
  typed_ahead.note_keys_left_for_line_mode();
  return shown && write_all("\n", 1);
}

}  // namespace console::platform
