// console::scan_number over arbitrary bytes: it takes exactly the longest prefix the rules
// allow (white space, a sign, digits with at most one point, an exponent), and its value is
// what strtod in the C locale makes of that prefix, rounded to float.
#include <cstddef>
#include <cstdint>

#include "memory_source.h"
#include "reading.h"
#include "reading_fuzz.h"
#include "reference_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::read_all_as_reference<float>(
      data, size,
      [](testing_support::MemorySource& in, float& value) {
        return console::scan_number(in, value);
      },
      testing_support::reference_number);
  return 0;
}
