// console::scan_integer over arbitrary bytes: it takes white space, a sign and every digit that
// follows, and its value is strtoll's, with anything beyond 32 bits a failure that gives the
// nearest limit.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "fuzz_check.h"
#include "memory_source.h"
#include "reading.h"
#include "reading_fuzz.h"

namespace {

using console::Reading;
using limits = std::numeric_limits<std::int32_t>;

fuzz::Expected<std::int32_t> expected_integer(const std::uint8_t* text, std::size_t size) {
  std::size_t at = fuzz::skip_blanks(text, size);
  if (at == size) {
    return {Reading::nothing, 0, at};
  }
  const std::size_t start = at;
  if (text[at] == '+' || text[at] == '-') {
    ++at;
  }
  if (at == size || !fuzz::is_digit(text[at])) {
    return {Reading::failed, 0, at};
  }
  while (at < size && fuzz::is_digit(text[at])) {
    ++at;
  }
  const std::string number(text + start, text + at);
  // strtoll gives its own limits, with ERANGE, beyond 64 bits: far beyond 32 bits either way.
  const long long value = std::strtoll(number.c_str(), nullptr, 10);
  if (value > limits::max()) {
    return {Reading::failed, limits::max(), at};
  }
  if (value < limits::min()) {
    return {Reading::failed, limits::min(), at};
  }
  return {Reading::number, static_cast<std::int32_t>(value), at};
}

bool same_integer(std::int32_t a, std::int32_t b) { return a == b; }

Reading scan(testing_support::MemorySource& in, std::int32_t& value) {
  return console::scan_integer(in, value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::read_all_as_expected<std::int32_t>(data, size, scan, expected_integer, same_integer);
  return 0;
}
