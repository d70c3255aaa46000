// Whether this build's programs run under an emulator (qemu-user, in a cross build), which the
// test support puts before them when a test starts one itself. A program started by a shell or
// by another program (setsid, unshare) would be run by the kernel directly, without it.
#pragma once

namespace testing_support {

#ifdef QUADRATIC_PROGRAMS_EMULATED
inline constexpr bool programs_emulated = true;
#else
inline constexpr bool programs_emulated = false;
#endif

inline constexpr const char started_without_the_emulator[] =
    "this build's programs run under an emulator, and here another program (a shell, setsid or "
    "unshare) would start the program itself, where the kernel cannot run it";

}  // namespace testing_support
