// What the two reading targets share: the fuzz bytes read from start to end, one reading after
// another, each compared with a reference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "memory_source.h"
#include "reading.h"

namespace fuzz {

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
    testing_support::MemorySource in(
        std::string_view(reinterpret_cast<const char*>(bytes) + at, size - at));
    const Expected<Value> reference = expected(bytes + at, size - at);
    const Value untouched{42};
    Value value = untouched;
    const console::Reading reading = scan(in, value);
    check(!in.past_end(), "a reading takes no character past the end of its input");
    check(reading == reference.reading, "the reading ends as the reference does");
    check(in.taken() == reference.taken, "the reading takes what the reference takes");
    if (reading == console::Reading::nothing) {
      check(same(value, untouched), "a reading of nothing leaves the target alone");
      return;
    }
    check(same(value, reference.value), "the reading gives the reference's value");
    at += in.taken() > 0 ? in.taken() : 1;
  }
}

}  // namespace fuzz
