// How many bytes one key press sends, the same whether the pause reads them from the terminal or
// finds them typed ahead in the program's input: a control sequence ("\x1b[15~" for F5,
// "\x1b[A" for an arrow) up to its final byte, "\x1bO" and one byte (F1 to F4), Esc and one
// byte (a key pressed with Alt), a whole character on a keyboard that sends UTF-8, and otherwise
// one byte.
#pragma once

#include <cstddef>

namespace console::platform {

// The bytes of one key press as they come, one at a time. Whether the key is whole depends only
// on its first two bytes, the last one and the count, so a control sequence of any length fits.
struct KeyPress {
  unsigned char first = 0;
  unsigned char second = 0;
  unsigned char last = 0;
  std::size_t size = 0;
};

inline void add_key_byte(KeyPress& key, unsigned char byte) {
  if (key.size == 0) {
    key.first = byte;
  } else if (key.size == 1) {
    key.second = byte;
  }
  key.last = byte;
  ++key.size;
}

constexpr unsigned char escape_byte = 0x1B;

constexpr std::size_t utf8_continuation_count(unsigned char lead) {
  return lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
}

// Whether `key` has all its bytes. A lone Esc never has: only the time after it, or the end of
// what was typed, tells it from the start of a sequence.
inline bool key_is_whole(const KeyPress& key, bool keys_in_utf8) {
  if (key.size == 0) {
    return false;
  }
  if (key.first == escape_byte) {
    if (key.size < 2) {
      return false;
    }
    if (key.second == '[') {
      return key.size > 2 && key.last >= 0x40 && key.last <= 0x7E;
    }
    if (key.second == 'O') {
      return key.size == 3;
    }
    return true;
  }
  return key.size > (keys_in_utf8 ? utf8_continuation_count(key.first) : 0);
}

}  // namespace console::platform
