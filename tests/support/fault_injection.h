// Faults put into the program from outside: the environment that preloads the library of
// fault_injection.cpp into it, with the entries that say which part of the system fails. The
// test that includes this is built with FAULT_INJECTION_LIBRARY, the library's path.
#pragma once

#include <string>

#include "emulation.h"
#include "process.h"

namespace testing_support {

// `environment` with the library preloaded into the program and `faults` (FAULT_...=...) added.
// Under qemu-user the preload is for the program alone, set by the emulator in the program's
// environment: in the emulator's own, the loader of a qemu that is not linked statically would
// try the library of the build's architecture, refuse it and say so on standard error.
inline Environment with_faults(Environment environment, const Environment& faults) {
  const std::string preload = std::string("LD_PRELOAD=") + FAULT_INJECTION_LIBRARY;
  environment.push_back(programs_emulated ? "QEMU_SET_ENV=" + preload : preload);
  environment.insert(environment.end(), faults.begin(), faults.end());
  return environment;
}

}  // namespace testing_support
