// Characters from bytes in memory, as a source for console::scan_number and scan_integer: what the
// reading tests and the reading fuzz targets feed them. Header-only, so that the fuzz build, which
// compiles its sources itself, can use it too.
#pragma once

#include <cstddef>
#include <string_view>

#include "reading.h"

namespace testing_support {

class MemorySource {
 public:
  // The bytes must outlive the source.
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}

  [[nodiscard]] int peek() const {
    return taken_ < bytes_.size() ? static_cast<unsigned char>(bytes_[taken_])
                                  : console::end_of_input;
  }

  // A step past the end reads nothing but is counted, so that past_end() reveals it.
  void advance() { ++taken_; }

  // Bytes taken so far.
  [[nodiscard]] std::size_t taken() const { return taken_; }

  // Whether a reading advanced after peek had returned end_of_input.
  [[nodiscard]] bool past_end() const { return taken_ > bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t taken_ = 0;
};

}  // namespace testing_support
