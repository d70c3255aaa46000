// The console itself, compiled here rather than on its own, so that the fuzz target can give it
// back the state it has at the start of a process before each run of the program in this one.
#include "console.cpp"

#include <memory>

#include "fuzz_platform.h"

namespace fuzz_platform {

void restart_console() { std::construct_at(&console::streams); }

}  // namespace fuzz_platform
