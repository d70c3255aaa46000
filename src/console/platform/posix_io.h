// The POSIX platform's own reader and writer, for the files that wait at the terminal or write
// to a stream other than standard output.
#pragma once

#include <cerrno>
#include <cstddef>

namespace console::platform {

// Calls `call` again for as long as it fails with EINTR: a signal the program handles (a resize,
// a continue) breaks a read or a wait without ending it. Returns what the last call returned.
template <class Call>
auto retried_on_interruption(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) {
      return result;
    }
  }
}

// Writes all the bytes to `descriptor`, through interruptions and a non-blocking stream; false,
// with errno set, when that cannot be done.
bool write_all_to(int descriptor, const char* bytes, std::size_t size);

}  // namespace console::platform
