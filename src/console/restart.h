// For a host that runs the program more than once in one process (the in-process fuzz target):
// not one of the console's operations, and not for the program itself.
#pragma once

namespace console {

// Gives the console the state it has at the start of a process: nothing written or read, the
// standard streams not yet asked about, the locale step not yet taken.
void restart();

}  // namespace console
