// Counts the heap allocations the whole process makes, so that a benchmark can show that a call
// makes none. Every allocation through malloc, calloc or realloc is counted, operator new and
// the C and C++ libraries' own allocations included.
#pragma once

#include <cstddef>

namespace allocation_counter {

std::size_t allocations();

// Whether allocations are being counted: false if the C library's allocator was reached some
// other way than through the definitions here.
bool in_effect();

}  // namespace allocation_counter
