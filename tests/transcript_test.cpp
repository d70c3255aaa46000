// The program as a script meets it: a prepared standard input, and the whole standard output
// compared byte for byte with a transcript written by hand.
//
// Each case is a pair of files in tests/transcripts: NAME.in, the whole standard input, and
// NAME.txt, the transcript, in UTF-8, turned into Windows-1251 for the comparison; in it "␌"
// stands for the form feed that marks a clearing of the screen. debian/tests/transcripts runs
// some of the same pairs against the installed program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "locales.h"
#include "process.h"

namespace {

using testing_support::run_with_input;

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

std::string input_of(const std::string& name) {
  return read_file(std::string(TRANSCRIPTS_DIR) + "/" + name + ".in");
}

// The names of the cases: every NAME.in of the folder, in order.
std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(TRANSCRIPTS_DIR)) {
    if (entry.path().extension() == ".in") {
      names.push_back(entry.path().stem().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream split(text);
  for (std::string line; std::getline(split, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Windows-1251 output as UTF-8 lines, the form feed written as "␌" as in the transcripts.
std::vector<std::string> decoded_lines(const std::string& cp1251) {
  std::string text = testing_support::cp1251_to_utf8(cp1251);
  replace_all(text, "\f", "␌");
  return lines_of(text);
}

// The lines from the first that differs to the last that differs, with their numbers: "-" as
// the transcript has them, "+" as the program wrote them.
std::string differing_lines(const std::string& expected, const std::string& actual) {
  const auto want = decoded_lines(expected);
  const auto got = decoded_lines(actual);
  std::size_t first = 0;
  while (first < want.size() && first < got.size() && want[first] == got[first]) {
    ++first;
  }
  std::size_t from_end = 0;
  while (from_end < want.size() - first && from_end < got.size() - first &&
         want[want.size() - 1 - from_end] == got[got.size() - 1 - from_end]) {
    ++from_end;
  }
  std::ostringstream shown;
  for (std::size_t i = first; i < want.size() - from_end; ++i) {
    shown << "- " << i + 1 << ": " << want[i] << "\n";
  }
  for (std::size_t i = first; i < got.size() - from_end; ++i) {
    shown << "+ " << i + 1 << ": " << got[i] << "\n";
  }
  return shown.str();
}

// Equal outputs, or the lines that differ, decoded, when the bytes differ.
::testing::AssertionResult same_output(const std::string& expected, const std::string& actual) {
  if (expected == actual) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "the output differs from the transcript (- transcript, + output, line numbers of "
            "each):\n"
         << differing_lines(expected, actual);
}

class Transcript : public ::testing::TestWithParam<std::string> {};

TEST_P(Transcript, MatchesByteForByte) {
  const std::string& name = GetParam();
  const auto finished =
      run_with_input(testing_support::program_command(QUADRATIC_PROGRAM), input_of(name));
  EXPECT_TRUE(same_output(expected_output(name), finished.output));
  EXPECT_EQ(finished.signal, 0);
  EXPECT_EQ(finished.exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Transcript, ::testing::ValuesIn(case_names()),
                         [](const auto& test) { return test.param; });

// Numbers are written and read the same way under a locale whose decimal point is ",".
TEST(TranscriptUnderLocale, CommaDecimalPointChangesNothing) {
  ASSERT_TRUE(testing_support::is_ready(testing_support::russian_utf8));
  const auto finished =
      run_with_input(testing_support::program_command(QUADRATIC_PROGRAM), input_of("worked_half_a"),
                     {std::string("LC_ALL=") + testing_support::russian_utf8.name});
  EXPECT_TRUE(same_output(expected_output("worked_half_a"), finished.output));
  EXPECT_EQ(finished.exit_status, 0);
}

}  // namespace
