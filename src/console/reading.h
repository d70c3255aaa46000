// How typed characters become numbers: the same rules whatever the user's locale.
//
// A reading works on a stream of characters, one at a time, so that a source can be standard
// input, a string, or a generator of endless digits.
#pragma once

#include <concepts>
#include <cstdint>

namespace console {

inline constexpr int end_of_input = -1;

enum class Reading {
  number,   // the target holds the value of the characters taken
  failed,   // the characters formed no complete number, or one out of range
  nothing,  // the input ended before anything but white space
};

// Where a reading takes its characters from: peek returns the next byte (0 to 255) without
// taking it, or end_of_input when there is none; advance takes the byte that peek returned.
template <class In>
concept Source = requires(In& in) {
  { in.peek() } -> std::same_as<int>;
  { in.advance() } -> std::same_as<void>;
};

// Reads one single-precision number: the value is rounded to double precision first and then
// to single precision, as a double-based reading followed by a conversion does.
template <Source In>
Reading scan_number(In& in, float& target);

// Reads one signed 32-bit integer: every digit is taken, and a value beyond the range gives the
// nearest limit and a failure.
template <Source In>
Reading scan_integer(In& in, std::int32_t& target);

}  // namespace console

#include "reading_detail.h"
