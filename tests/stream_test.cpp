// The readings through the real standard input: what a failed reading discards, how the end of
// input ends the program, and numbers longer than any buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "locales.h"
#include "process.h"

namespace {

using testing_support::run_with_input;

struct EchoCase {
  const char* name;
  const char* mode;  // "number" or "integer"
  std::string input;
  std::string output;  // one value a line, then the line end written at the end of input
};

TEST(Readings, ThroughStandardInput) {
  const EchoCase cases[] = {
      {"several on a line", "number", "1 -3 2\n", "1\n-3\n2\n\n"},
      {"a failed reading discards the rest of its line", "number", "1 x 2 3\n4\n", "1\n0\n4\n\n"},
      {"an overflow discards the rest of its line", "number", "1e39 5\n6\n", "3.40282e+038\n6\n\n"},
      {"what a reading leaves is read next", "number", "1.2.3\n", "1.2\n0.3\n\n"},
      {"a comma fails the next reading", "number", "2,5 7\n8\n", "2\n0\n8\n\n"},
      {"end right after a number", "number", "5", "5\n\n"},
      {"end while discarding", "number", "x", "0\n\n"},
      {"end before anything", "number", "", "\n"},
      {"end after blank lines", "number", "\n\n \n", "\n"},
      {"an integer beyond the range", "integer", "99999999999 5\n6", "2147483647\n6\n\n"},
      {"an integer below the range", "integer", "-99999999999\n-6\n", "-2147483648\n-6\n\n"},
      {"an integer from a decimal", "integer", "2.5\n", "2\n0\n\n"},
  };
  for (const EchoCase& c : cases) {
    const auto finished = run_with_input({READING_ECHO, c.mode}, c.input);
    EXPECT_EQ(finished.output, c.output) << c.name;
    EXPECT_EQ(finished.exit_status, 0) << c.name;
  }
}

TEST(Readings, SameUnderACommaLocale) {
  ASSERT_TRUE(testing_support::is_ready(testing_support::russian_utf8));
  const auto finished =
      run_with_input({READING_ECHO, "number"}, "2,5 1.5\n3.25 1e-3\n",
                     {std::string("LC_ALL=") + testing_support::russian_utf8.name});
  EXPECT_EQ(finished.output, "2\n0\n3.25\n0.001\n\n");
}

// A number of a few million digits spans many reads of standard input and still rounds as
// strtod rounds it.
TEST(Readings, NumbersLongerThanTheBuffer) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> digit('0', '9');
  std::string number = "0.";
  for (int i = 0; i < 3'000'000; ++i) {
    number += static_cast<char>(digit(random));
  }
  number += "e3";
  char expected[64];
  std::snprintf(expected, sizeof expected, "%.6g\n\n",
                static_cast<double>(static_cast<float>(std::strtod(number.c_str(), nullptr))));
  const auto finished = run_with_input({READING_ECHO, "number"}, number + "\n");
  EXPECT_EQ(finished.output, expected);
}

}  // namespace
