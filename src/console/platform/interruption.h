// The retry of a system call that a signal broke, for every part of the POSIX platform that
// waits or reads: a header of its own, which includes nothing of the platform.
#pragma once

#include <cerrno>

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

}  // namespace console::platform
