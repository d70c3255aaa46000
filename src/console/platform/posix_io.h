// The POSIX platform's own writer, for the files that write to a stream other than standard
// output.
#pragma once

#include <cstddef>

namespace console::platform {

// Writes all the bytes to `descriptor`, through interruptions and a non-blocking stream; false,
// with errno set, when that cannot be done.
bool write_all_to(int descriptor, const char* bytes, std::size_t size);

}  // namespace console::platform
