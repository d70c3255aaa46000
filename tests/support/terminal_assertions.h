// What a test waits for on a terminal, as an assertion that says what arrived instead.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "terminal.h"

namespace testing_support {

// Waits until `text` arrives after everything matched so far.
inline ::testing::AssertionResult arrives(Terminal& terminal, const std::string& text) {
  if (terminal.wait_for(text)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "waited for " << ::testing::PrintToString(text) << "; what arrived after the last "
         << "text waited for: " << ::testing::PrintToString(terminal.unmatched())
         << (terminal.program_ended() ? "; the program has ended" : "");
}

}  // namespace testing_support
