/*
 * Gathers output in one fixed buffer and hands out input byte by byte from another, with the
 * platform functions doing the transfers. Writes go through append and leave on a full buffer, a
 * line end or an input refill. Reads scan from the shared input, so what one leaves in the buffer
 * serves the next; a read that finds only white space before the end finishes the program.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "console.h"
#include "notation.h"
#include "reading.h"
#include "stream.h"

namespace console {

namespace {

constexpr std::size_t buffer_size = 1 << 16;

char output[buffer_size];
std::size_t output_size = 0;

[[noreturn]] void output_failed() {
  std::fprintf(stderr, "quadratic: cannot write standard output: %s\n", std::strerror(errno));
  std::_Exit(EXIT_FAILURE);
}

// Standard input, read a buffer at a time. Once the input has ended it stays ended, even on a
// terminal where more could be typed after Ctrl+D.
struct StandardInput {
  char bytes[buffer_size];
  const char* next = bytes;
  const char* end = bytes;
  bool ended = false;

  int peek() {
    if (next == end && !refill()) {
      return end_of_input;
    }
    // Without the cast, byte 0xFF would turn into -1 where char is signed and pass for
    // end_of_input.
    return static_cast<unsigned char>(*next);
  }

  // Valid only after peek has returned a byte, as nothing here checks against end.
  void advance() { ++next; }

  bool refill() {
    if (ended) {
      return false;
    }
    // Input is tied to output: what was written is shown before the program waits for typing.
    detail::flush();
    const std::size_t count = platform::read_some(bytes, sizeof bytes);
    ended = count == 0;
    next = bytes;
    end = bytes + count;
    return !ended;
  }
};

StandardInput input;

[[noreturn]] void end_at_end_of_input() {
  line_end();
  platform::end_program(EXIT_SUCCESS);
}

void discard_rest_of_line() {
  for (int c = input.peek(); c != end_of_input; c = input.peek()) {
    input.advance();
    if (c == '\n') {
      return;
    }
  }
}

template <class Target>
void read(Target& target) {
  if (input.ended) {
    end_at_end_of_input();
  }
  Reading result;
  if constexpr (std::is_same_v<Target, float>) {
    result = scan_number(input, target);
  } else {
    result = scan_integer(input, target);
  }
  if (result == Reading::nothing) {
    end_at_end_of_input();
  }
  // The scan leaves the character it stopped at, so "1e" and a line end loses just that line end,
  // while "abc 5" loses the 5 too.
  if (result == Reading::failed) {
    discard_rest_of_line();
  }
}

}  // namespace

namespace detail {

void append(std::string_view bytes) {
  while (!bytes.empty()) {
    if (output_size == buffer_size) {
      flush();
    }
    // With 65530 bytes waiting, ten more go in as 6, a flush, then 4.
    const std::size_t count = std::min(bytes.size(), buffer_size - output_size);
    std::memcpy(output + output_size, bytes.data(), count);
    output_size += count;
    bytes.remove_prefix(count);
  }
}

void flush() {
  if (output_size == 0) {
    return;
  }
  if (!platform::write_all(output, output_size)) {
    output_failed();
  }
  output_size = 0;
}

std::string_view pause_prompt() { return "Для продолжения нажмите любую клавишу . . ."_cp1251; }

void pause_without_key() {
  write_text(pause_prompt());
  line_end();
}

// Output still waiting is dropped, not written.
void restart_streams() {
  input.next = input.bytes;
  input.end = input.bytes;
  input.ended = false;
  output_size = 0;
}

}  // namespace detail

void line_end() {
  detail::append("\n");
  detail::flush();
}

void empty_line() { line_end(); }

void write_number(float value) {
  char text[number_text_capacity];
  // The bytes are copied into the buffer, so the local text may go out of scope.
  detail::append({text, format_number(value, text)});
}

void write_integer(std::int32_t value) {
  char text[number_text_capacity];
  detail::append({text, format_integer(value, text)});
}

void read_number(float& target) { read(target); }

void read_integer(std::int32_t& target) { read(target); }

}  // namespace console
