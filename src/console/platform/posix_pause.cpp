// The pause at the keyboard on POSIX systems. There is no command processor to pause here: the
// program puts the terminal in single-key mode and takes one key press itself. Whatever ends or
// stops the program during that wait, the terminal gets its settings back first
// (posix_terminal_guard.h).
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "key_press.h"
#include "platform.h"
#include "posix_terminal_guard.h"

namespace console::platform {

namespace {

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
  GuardedMode mode{};
  if (tcgetattr(STDIN_FILENO, &mode.before) != 0) {
    return write_to_screen(screen, prompt) && write_all("\n", 1);
  }
  mode.own = single_key_settings(mode.before);
  start_guard(mode);
  // The prompt shows only once typing is no longer echoed, so a key pressed the moment it
  // appears stays off the screen.
  const bool shown = write_to_screen(screen, prompt);
  if (shown) {
    take_one_key(screen.keys_in_utf8);
  }
  end_guard();
  return shown && write_all("\n", 1);
}

}  // namespace console::platform
