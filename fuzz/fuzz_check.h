// What the fuzz targets share: a failed check stops the run with a message, and libFuzzer keeps
// the input that caused it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "reading.h"

namespace fuzz {

inline void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

// The white space of the C locale's isspace, written out so as not to depend on any locale.
inline bool is_blank(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// Where the white space at `text` ends.
inline std::size_t skip_blanks(const std::uint8_t* text, std::size_t size) {
  std::size_t at = 0;
  while (at < size && is_blank(text[at])) {
    ++at;
  }
  return at;
}

}  // namespace fuzz
