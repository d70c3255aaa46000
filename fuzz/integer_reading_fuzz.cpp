// console::scan_integer over arbitrary bytes: it takes white space, a sign and every digit that
// follows, and its value is strtoll's, with anything beyond 32 bits a failure that gives the
// nearest limit.
#include <cstddef>
#include <cstdint>

#include "memory_source.h"
#include "reading.h"
#include "reading_fuzz.h"
#include "reference_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::read_all_as_reference<std::int32_t>(
      data, size,
      [](testing_support::MemorySource& in, std::int32_t& value) {
        return console::scan_integer(in, value);
      },
      testing_support::reference_integer);
  return 0;
}
