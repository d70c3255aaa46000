// Faults put into the program from outside: the environment that preloads the library of
// fault_injection.cpp into it, with the entries that say which part of the system fails. The
// test that includes this is built with FAULT_INJECTION_LIBRARY, the library's path.
#pragma once

#include <string>

#include "emulation.h"
#include "process.h"

namespace testing_support {

// `environment` with the library preloaded into the program and `faults` (FAULT_...=...) added.
// Under qemu-user the emulator itself is a program of this machine, whose loader would refuse a
// library of the build's architecture with a message of its own: the emulator is told to set
// the preload in the program's environment alone.
inline Environment with_faults(Environment environment, const Environment& faults) {
  const std::string preload = std::string("LD_PRELOAD=") + FAULT_INJECTION_LIBRARY;
  environment.push_back(programs_emulated ? "QEMU_SET_ENV=" + preload : preload);
  environment.insert(environment.end(), faults.begin(), faults.end());
  return environment;
}

}  // namespace testing_support
