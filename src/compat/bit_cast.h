// std::bit_cast where the C++ library has it, and the same by memcpy where it has not (the
// library of emscripten 3.1.6, for the page).
#pragma once

#include <bit>
#include <cstring>
#include <type_traits>

namespace compat {

template <class To, class From>
To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                    std::is_trivially_copyable_v<From>,
                "a bit_cast between types of different sizes or that cannot be copied as bytes");
#ifdef __cpp_lib_bit_cast
  return std::bit_cast<To>(from);
#else
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
#endif
}

}  // namespace compat
