// The keys read from the terminal before their reader came (posix_keyboard.h).
#include "posix_keyboard.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "interruption.h"

namespace console::platform {

namespace {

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

void KeysTypedAhead::keep(std::string_view bytes) {
  for (const char byte : bytes) {
    keys_.push_back(static_cast<unsigned char>(byte));
  }
}

void KeysTypedAhead::put_back(int byte) {
  if (next_ > 0) {
    keys_[--next_] = byte;
  } else {
    keys_.insert(keys_.begin(), byte);
  }
}

int KeysTypedAhead::take() {
  if (!waiting()) {
    return nothing_typed_ahead;
  }
  const int key = keys_[next_++];
  if (!waiting()) {
    keys_.clear();
    next_ = 0;
  }
  return key;
}

long KeysTypedAhead::take_for_line(char* buffer, std::size_t size) {
  std::size_t count = 0;
  while (count < size && waiting()) {
    const int key = take();
    if (key != end_of_input_typed) {
      buffer[count++] = static_cast<char>(key);
    } else if (count == 0 && at_line_start_) {
      return 0;
    } else if (count > 0) {
      put_back(key);
      break;
    }
  }
  return count > 0 ? static_cast<long>(count) : long{nothing_typed_ahead};
}

void KeysTypedAhead::note_line_read(const char* bytes, std::size_t size) {
  if (size > 0) {
    at_line_start_ = bytes[size - 1] == '\n';
  }
}

void KeysTypedAhead::note_keys_left_for_line_mode() {
  int waiting_bytes = 0;
  pushed_line_ = ioctl(STDIN_FILENO, FIONREAD, &waiting_bytes) == 0 && waiting_bytes > 0
                     ? static_cast<std::size_t>(waiting_bytes)
                     : 0;
}

void KeysTypedAhead::take_line_mode_typed_ahead(const termios& settings) {
  const std::size_t pushed_line = pushed_line_;
  pushed_line_ = 0;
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
    keep({line, size});
    taken += size;
    const bool was_pushed = pushed_line > 0 && taken == pushed_line;
    if (size == 0 || (!ends_line(line[size - 1], settings) && !was_pushed)) {
      keys_.push_back(end_of_input_typed);
      return;
    }
  }
}

// The store lives as long as the process: keys typed ahead of one reader wait for the next.
KeysTypedAhead& keys_typed_ahead() {
  static KeysTypedAhead keys;
  return keys;
}

}  // namespace console::platform
