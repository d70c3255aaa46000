// The program's texts are written in UTF-8 in the source, so that they stay readable, and are
// turned into their Windows-1251 bytes by the compiler: nothing is converted at run time, and a
// character that Windows-1251 lacks stops the build instead of reaching the screen garbled.
#pragma once

#include <cstddef>
#include <string_view>

#include "cp1251_table.h"

namespace console {

namespace detail {

template <std::size_t N>
struct Utf8Literal {
  char bytes[N];
  consteval Utf8Literal(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
      bytes[i] = text[i];
    }
  }
};

template <std::size_t N>
struct Cp1251Text {
  char bytes[N] = {};
  std::size_t size = 0;
};

// Maps one Unicode code point to its Windows-1251 byte; a character the texts may not hold is not
// a constant expression and fails the build.
consteval unsigned char cp1251_byte(char32_t code_point) {
  const int byte = codeset::cp1251_byte_or_none(code_point);
  if (byte < 0) {
    throw "character outside ASCII and the Russian alphabet";
  }
  return static_cast<unsigned char>(byte);
}

template <std::size_t N>
consteval Cp1251Text<N> to_cp1251(const Utf8Literal<N>& utf8) {
  Cp1251Text<N> result;
  for (std::size_t i = 0; i + 1 < N;) {
    const auto lead = static_cast<unsigned char>(utf8.bytes[i]);
    char32_t code_point = lead;
    if (lead >= 0xC0 && lead < 0xE0 && i + 2 < N) {
      const auto next = static_cast<unsigned char>(utf8.bytes[i + 1]);
      code_point = (char32_t{lead} & 0x1F) << 6 | (char32_t{next} & 0x3F);
      i += 2;
    } else if (lead < 0x80) {
      i += 1;
    } else {
      throw "only one- and two-byte UTF-8 sequences are expected in the texts";
    }
    result.bytes[result.size++] = static_cast<char>(cp1251_byte(code_point));
  }
  return result;
}

template <Utf8Literal utf8>
inline constexpr auto encoded = to_cp1251(utf8);

}  // namespace detail

// "Только ответ"_cp1251 is the Windows-1251 form of the text, made at compile time.
template <detail::Utf8Literal utf8>
consteval std::string_view operator""_cp1251() {
  return {detail::encoded<utf8>.bytes, detail::encoded<utf8>.size};
}

}  // namespace console
