// The keys read from the terminal before their reader came (posix_keyboard.h).
#include "posix_keyboard.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <vector>

#include "interruption.h"
#include "key_press.h"

namespace console::platform {

namespace {

struct TypedAhead {
  // Bytes, and end_of_input_typed where a Ctrl+D ended the input, from `next` on.
  std::vector<int> keys;
  std::size_t next = 0;
  // The bytes that the terminal took for one line of its own when it was given its line back
  // with them waiting: a line that ends without a line end, and not at a Ctrl+D.
  std::size_t pushed_line = 0;
};

TypedAhead typed_ahead;

bool ends_line(char byte, const termios& settings) {
  const auto c = static_cast<unsigned char>(byte);
  return c == '\n' ||
         (c != _POSIX_VDISABLE && (c == settings.c_cc[VEOL] || c == settings.c_cc[VEOL2]));
}

bool line_ready() {
  pollfd watched = {STDIN_FILENO, POLLIN, 0};
  return retried_on_interruption([&] { return poll(&watched, 1, 0); }) == 1 &&
         (watched.revents & POLLIN) != 0;
}

}  // namespace

void keep_typed_ahead(std::string_view bytes) {
  for (const char byte : bytes) {
    typed_ahead.keys.push_back(static_cast<unsigned char>(byte));
  }
}

void put_back_typed_ahead(int byte) {
  if (typed_ahead.next > 0) {
    typed_ahead.keys[--typed_ahead.next] = byte;
  } else {
    typed_ahead.keys.insert(typed_ahead.keys.begin(), byte);
  }
}

bool typed_ahead_waits() { return typed_ahead.next < typed_ahead.keys.size(); }

int take_typed_ahead() {
  if (!typed_ahead_waits()) {
    return nothing_typed_ahead;
  }
  const int key = typed_ahead.keys[typed_ahead.next++];
  if (!typed_ahead_waits()) {
    typed_ahead.keys.clear();
    typed_ahead.next = 0;
  }
  return key;
}

void note_keys_left_for_line_mode() {
  int waiting = 0;
  typed_ahead.pushed_line = ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting > 0
                                ? static_cast<std::size_t>(waiting)
                                : 0;
}

void forget_keys_left_for_line_mode() { typed_ahead.pushed_line = 0; }

void take_line_mode_typed_ahead(const termios& settings) {
  const std::size_t pushed_line = typed_ahead.pushed_line;
  typed_ahead.pushed_line = 0;
  if ((settings.c_lflag & ICANON) == 0) {
    return;
  }
  std::size_t taken = 0;
  char line[4096];
  while (line_ready()) {
    const ssize_t count =
        retried_on_interruption([&] { return ::read(STDIN_FILENO, line, sizeof line); });
    if (count < 0) {
      return;
    }
    const auto size = static_cast<std::size_t>(count);
    keep_typed_ahead({line, size});
    taken += size;
    const bool was_pushed = pushed_line > 0 && taken == pushed_line;
    if (size == 0 || (!ends_line(line[size - 1], settings) && !was_pushed)) {
      typed_ahead.keys.push_back(end_of_input_typed);
      return;
    }
  }
}

}  // namespace console::platform
