// The program as a script meets it: a prepared standard input, and the whole standard output
// compared byte for byte with a transcript written by hand.
//
// The transcripts are UTF-8 files in tests/transcripts, turned into Windows-1251 for the
// comparison; in them "␌" stands for the form feed that marks a clearing of the screen.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "process.h"
#include "scoped_locale.h"

namespace {

using testing_support::run_with_input;

struct Case {
  const char* name;   // the transcript is tests/transcripts/<name>.txt
  std::string input;  // the whole standard input
};

std::string repeated(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) {
    result += text;
  }
  return result;
}

// Names the case in test reports, instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case cases[] = {
    // The start-up screen and the menu.
    {"menu_zero", "0\n"},
    {"menu_letter", "x\n"},
    {"menu_minus_one", "-1\n0\n"},
    {"menu_plus_two", "+2\n1 -3 2\n"},
    {"menu_leading_zero", "02\n1 2 1\n"},
    {"menu_two_point_five", "2.5\n-3 4\n"},
    {"menu_one_and_two", "1 2\n0 1\n"},
    {"menu_beyond_range", "99999999999 7\n-99999999999\n0\n"},
    {"menu_empty_lines", "\n\n  \n0\n"},
    {"menu_end_of_input", ""},
    // The answer-only mode.
    {"answer_two_roots", "1\n1 -3 2\n2\n1\n-1\n"},
    {"answer_one_root", "1\n1 2 1\n"},
    {"answer_no_root", "1\n1 0 1\n"},
    {"answer_negative_zero_root", "1\n1 0 0\n-1 0 0\n"},
    {"answer_zero_a", "1\n0\n0.0\n-0\n1 -3 2\n"},
    {"answer_hundred_zeros", "1\n" + repeated("0\n", 100) + "1 2 1\n"},
    {"answer_infinite_discriminant", "1\n1 1e20 1\n"},
    {"answer_tiny_negative_difference", "1\n1e-30 0 1e-30\n"},
    {"answer_failed_reading", "1\n1 x 5\n-4 3\n"},
    {"answer_end_at_a", "1\n"},
    {"answer_end_at_b", "1\n1\n"},
    {"answer_end_at_c", "1\n1 2"},
    {"answer_end_after_number", "1\n1 2 1"},
    // The worked-solution mode.
    {"worked_two_roots", "2\n1 -3 2\n"},
    {"worked_one_root_negative_b", "2\n1 -2 1\n"},
    {"worked_one_root_positive_b", "2\n1 2 1\n"},
    {"worked_zero_root", "2\n1 0 0\n"},
    {"worked_no_root", "2\n1 0 1\n"},
    {"worked_half_a", "2\n0.5 -3 4\n"},
    {"worked_minus_b_zero", "2\n1 0 -4\n"},
    {"worked_unrounded_quotient", "2\n7 5 -7\n"},
    {"worked_two_a_overflow", "2\n2e38 -1e19 0\n"},
    {"worked_large_discriminant", "2\n1 2000000 1\n"},
    {"worked_infinite_discriminant", "2\n1 1e20 1\n"},
    {"worked_restart", "2\n0\n1 2 1\n"},
};

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    ADD_FAILURE() << "cannot read " << path;
  }
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The bytes the program must write: Windows-1251, with CR LF line ends when the build under
// test ends its lines so (QUADRATIC_LINE_END=crlf).
std::string expected_output(const std::string& name) {
  std::string text = read_file(std::string(TRANSCRIPTS_DIR) + "/" + name + ".txt");
  replace_all(text, "␌", "\f");
  const char* line_end = std::getenv("QUADRATIC_LINE_END");
  if (line_end != nullptr && std::string(line_end) == "crlf") {
    replace_all(text, "\n", "\r\n");
  }
  return testing_support::utf8_to_cp1251(text);
}

class Transcript : public ::testing::TestWithParam<Case> {};

TEST_P(Transcript, MatchesByteForByte) {
  const Case& c = GetParam();
  const auto finished =
      run_with_input(testing_support::program_command(QUADRATIC_PROGRAM), c.input);
  EXPECT_EQ(finished.output, expected_output(c.name));
  EXPECT_EQ(finished.signal, 0);
  EXPECT_EQ(finished.exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Transcript, ::testing::ValuesIn(cases),
                         [](const auto& test) { return std::string(test.param.name); });

// Numbers are written and read the same way under a locale whose decimal point is ",".
TEST(TranscriptUnderLocale, CommaDecimalPointChangesNothing) {
  ASSERT_TRUE(testing_support::locale_exists("ru_RU.UTF-8"))
      << "the locale ru_RU.UTF-8 is needed for this test";
  const auto finished = run_with_input(testing_support::program_command(QUADRATIC_PROGRAM),
                                       "2\n0.5 -3 4\n", {"LC_ALL=ru_RU.UTF-8"});
  EXPECT_EQ(finished.output, expected_output("worked_half_a"));
  EXPECT_EQ(finished.exit_status, 0);
}

}  // namespace
