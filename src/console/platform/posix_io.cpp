// The standard streams and the process on POSIX systems: reads and writes that go on through
// interruptions and through streams another program left non-blocking, the waits, and the end;
// and where the users of these systems look for help.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "interruption.h"
#include "platform.h"
#include "posix_io.h"
#include "posix_keyboard.h"

namespace console::platform {

namespace {

bool would_block() { return errno == EAGAIN || errno == EWOULDBLOCK; }

// A standard stream that another program left non-blocking answers EAGAIN rather than waiting;
// this waits instead, as a blocking stream would.
void wait_until_ready(int descriptor, short events) {
  pollfd watched = {descriptor, events, 0};
  retried_on_interruption([&] { return poll(&watched, 1, -1); });
}

long read_from_the_input(KeysTypedAhead& typed_ahead, char* buffer, std::size_t size) {
  typed_ahead.forget_keys_left_for_line_mode();
  for (;;) {
    const ssize_t count = ::read(STDIN_FILENO, buffer, size);
    if (count >= 0) {
      return count;
    }
    if (errno == EINTR) {
      continue;
    }
    if (would_block()) {
      wait_until_ready(STDIN_FILENO, POLLIN);
      continue;
    }
    return errno == EIO ? read_io_error : read_failed;
  }
}

}  // namespace

bool input_is_terminal() { return isatty(STDIN_FILENO) == 1; }

bool output_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

bool error_is_terminal() { return isatty(STDERR_FILENO) == 1; }

long read_some(char* buffer, std::size_t size) {
  KeysTypedAhead& typed_ahead = keys_typed_ahead();
  long count = typed_ahead.take_for_line(buffer, size);
  if (count < 0) {
    count = read_from_the_input(typed_ahead, buffer, size);
  }
  if (count > 0) {
    typed_ahead.note_line_read(buffer, static_cast<std::size_t>(count));
  }
  return count;
}

bool write_all_to(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, bytes, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (would_block()) {
        wait_until_ready(descriptor, POLLOUT);
        continue;
      }
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool write_all(const char* bytes, std::size_t size) {
  return write_all_to(STDOUT_FILENO, bytes, size);
}

void sleep(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

void end_process(int status) { std::exit(status); }

std::string_view manual_reference() { return "man quadratic"; }

// A POSIX program takes "/?" for an argument like any other.
std::string_view help_switch() { return {}; }

}  // namespace console::platform
