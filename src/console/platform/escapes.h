// How bytes that would break a line, or that are no text, are written within one: as the escapes
// of a C string, the same on every system.
#pragma once

#include <string>
#include <string_view>

namespace console::platform {

// Appends `bytes` to `out` as "\n", "\t", or "\x" and two hex digits for each other byte.
inline void append_escaped(std::string& out, std::string_view bytes) {
  constexpr std::string_view hex_digits = "0123456789abcdef";
  for (const char c : bytes) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      const auto byte = static_cast<unsigned char>(c);
      out += "\\x";
      out += hex_digits[byte >> 4];
      out += hex_digits[byte & 0xF];
    }
  }
}

}  // namespace console::platform
