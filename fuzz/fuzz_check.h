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

// The fuzz bytes as the characters of a reading.
struct BytesSource {
  const std::uint8_t* bytes;
  std::size_t size;
  std::size_t at = 0;

  int peek() const { return at < size ? bytes[at] : console::end_of_input; }

  void advance() {
    check(at < size, "a reading takes no character past the end of its input");
    ++at;
  }
};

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

// What a reading should do with some text.
template <class Value>
struct Expected {
  console::Reading reading;
  Value value;
  std::size_t taken;  // characters taken, white space included
};

// Runs readings one after another over the whole of the bytes, each compared with `expected`
// for the bytes left. A reading that fails without taking anything is followed by the next byte,
// so that every reading starts somewhere new.
template <class Value, class Scan, class Reference>
void read_all_as_expected(const std::uint8_t* bytes, std::size_t size, Scan scan,
                          Reference expected, bool (*same)(Value, Value)) {
  std::size_t at = 0;
  while (at < size) {
    BytesSource in{bytes + at, size - at};
    const Expected<Value> reference = expected(bytes + at, size - at);
    const Value untouched{42};
    Value value = untouched;
    const console::Reading reading = scan(in, value);
    check(reading == reference.reading, "the reading ends as the reference does");
    check(in.at == reference.taken, "the reading takes what the reference takes");
    if (reading == console::Reading::nothing) {
      check(same(value, untouched), "a reading of nothing leaves the target alone");
      return;
    }
    check(same(value, reference.value), "the reading gives the reference's value");
    at += in.at > 0 ? in.at : 1;
  }
}

}  // namespace fuzz
