// What the two reading targets share: the fuzz bytes read from start to end, one reading after
// another, each compared with the reference reading of the bytes it starts at.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "memory_source.h"
#include "reading.h"
#include "reference_reading.h"

namespace fuzz {

// Bit for bit, so that -0 differs from 0.
inline bool same(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

inline bool same(std::int32_t a, std::int32_t b) { return a == b; }

// Runs `scan` (a reading over a testing_support::MemorySource) one reading after another over
// the whole of the bytes, each compared with `reference` for the bytes left. A reading that
// fails without taking anything is followed by the next byte, so that every reading starts
// somewhere new.
template <class Value, class Scan, class Reference>
void read_all_as_reference(const std::uint8_t* data, std::size_t size, Scan scan,
                           Reference reference) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    testing_support::MemorySource in(rest);
    const testing_support::ReferenceReading<Value> expected = reference(rest);
    const Value untouched{42};
    Value value = untouched;
    const console::Reading reading = scan(in, value);
    check(!in.past_end(), "a reading takes no character past the end of its input");
    check(reading == expected.reading, "the reading ends as the reference does");
    check(in.taken() == expected.taken, "the reading takes what the reference takes");
    if (reading == console::Reading::nothing) {
      check(same(value, untouched), "a reading of nothing leaves the target alone");
      return;
    }
    check(same(value, expected.value), "the reading gives the reference's value");
    at += in.taken() > 0 ? in.taken() : 1;
  }
}

}  // namespace fuzz
