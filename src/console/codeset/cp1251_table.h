// The one mapping of the program's characters to their Windows-1251 bytes: the texts are made
// with it at compile time (include/cp1251.h), and the screen's UTF-8 forms of those bytes come
// from it (platform/posix_screen.cpp). A header of its own, under both, so that neither reaches
// into the other's headers.
#pragma once

namespace console::codeset {

// The Windows-1251 byte of one Unicode code point the texts may hold, or -1 for any other. Only
// ASCII, the Russian alphabet (Ё and ё included) and the guillemets are needed.
constexpr int cp1251_byte_or_none(char32_t code_point) {
  if (code_point < 0x80) {
    return static_cast<int>(code_point);
  }
  if (code_point >= 0x410 && code_point <= 0x44F) {
    return static_cast<int>(code_point - 0x410 + 0xC0);
  }
  if (code_point == 0x401) {
    return 0xA8;
  }
  if (code_point == 0x451) {
    return 0xB8;
  }
  // The guillemets that quote what the user typed.
  if (code_point == 0xAB || code_point == 0xBB) {
    return static_cast<int>(code_point);
  }
  return -1;
}

}  // namespace console::codeset
