# i386, whose x87 registers carry float expressions in extended precision (FLT_EVAL_METHOD 2).
# An amd64 kernel runs its programs directly, so the tests need no emulator.
#
#   cmake -S . -B build/i386 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(cross_triplet i686-linux-gnu)
set(cross_multiarch i386-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
