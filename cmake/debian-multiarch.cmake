# Shared by the toolchain files of Debian's cross compilers (cmake/aarch64-linux-gnu.cmake, ...):
# the compiler of `cross_triplet`, the libraries and headers of that architecture's multiarch
# -dev packages (apt-get install libedit-dev:arm64 ...), found through its own pkg-config
# (pkgconf:arm64), and the programs run under qemu-user by the tests and by gtest's discovery.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${cross_triplet}-g++)
# The folder of the architecture's libraries (lib/i386-linux-gnu for i686-linux-gnu).
if(NOT cross_multiarch)
  set(cross_multiarch ${cross_triplet})
endif()
set(CMAKE_LIBRARY_ARCHITECTURE ${cross_multiarch})
set(PKG_CONFIG_EXECUTABLE ${cross_triplet}-pkg-config)
if(cross_emulator)
  # Called by its name, not through binfmt_misc, which a container may lack. The dynamic loader
  # and the libraries are the multiarch ones under /lib and /usr/lib, so no -L is needed.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${cross_emulator})
endif()
