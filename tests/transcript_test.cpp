// The program as a script meets it: a prepared standard input, and the whole standard output
// compared byte for byte with a transcript written by hand.
//
// Each case is a pair of files in tests/transcripts: NAME.in, the whole standard input, and
// NAME.txt, the transcript, in UTF-8, turned into Windows-1251 for the comparison; in it "␌"
// stands for the form feed that marks a clearing of the screen. debian/tests/transcripts runs
// some of the same pairs against the installed program.
//
// The notebook's sessions (quadratic --notebook) are in tests/transcripts/notebook: NAME.in,
// and a transcript for each codeset the notebook is tested in, in UTF-8 like the others and
// turned into that codeset for the comparison: NAME.txt under C.UTF-8, koi8-r/NAME.txt under
// ru_RU.KOI8-R and cp1251/NAME.txt under ru_RU.CP1251, where the signs these codesets lack are
// plain text. The last is also what the Windows build writes to a pipe, under any locale; its
// hint names the keys that end the input there, which QUADRATIC_END_OF_INPUT_KEYS then gives.
//
// The notebook's equations, typed as a student types them, are in tests/transcripts/equations:
// NAME.typed, the keys typed, in UTF-8, and NAME.txt, the transcript under C.UTF-8. Under
// ru_RU.KOI8-R and ru_RU.CP1251 the same keys are typed in that codeset, and koi8-r/NAME.txt and
// cp1251/NAME.txt are the transcripts; a case whose keys a codeset lacks (−, × in both, ² and ³
// in CP1251) has none there. The CP1251 ones are also what the Windows build must answer.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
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

// With CR LF line ends when the build under test ends its lines so (QUADRATIC_LINE_END=crlf).
void with_the_builds_line_ends(std::string& text) {
  const char* line_end = std::getenv("QUADRATIC_LINE_END");
  if (line_end != nullptr && std::string(line_end) == "crlf") {
    replace_all(text, "\n", "\r\n");
  }
}

// The bytes the program must write: Windows-1251, in the build's line ends.
std::string expected_output(const std::string& name) {
  std::string text = read_file(std::string(TRANSCRIPTS_DIR) + "/" + name + ".txt");
  replace_all(text, "␌", "\f");
  with_the_builds_line_ends(text);
  return testing_support::utf8_to_cp1251(text);
}

std::string input_of(const std::string& name) {
  return read_file(std::string(TRANSCRIPTS_DIR) + "/" + name + ".in");
}

// The names of the cases: every NAME.in of `folder`, in order.
std::vector<std::string> case_names(const std::string& folder = TRANSCRIPTS_DIR,
                                    const std::string& extension = ".in") {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == extension) {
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

// Output in `codeset` as UTF-8, each byte that is no character there as "?", to be read in a
// failure's report.
std::string readable(const std::string& output, const char* codeset) {
  iconv_t conversion = iconv_open("UTF-8", codeset);
  if (conversion == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv converts no " << codeset << " into UTF-8 here";
    return output;
  }
  std::string in = output;
  std::string utf8(4 * in.size() + 4, '\0');
  char* next_in = in.data();
  std::size_t in_left = in.size();
  char* next_out = utf8.data();
  std::size_t out_left = utf8.size();
  while (in_left > 0 && iconv(conversion, &next_in, &in_left, &next_out, &out_left) ==
                            static_cast<std::size_t>(-1)) {
    *next_out++ = '?';
    --out_left;
    ++next_in;
    --in_left;
  }
  iconv_close(conversion);
  utf8.resize(utf8.size() - out_left);
  return utf8;
}

// Output as UTF-8 lines, the form feed written as "␌" as in the transcripts.
std::vector<std::string> decoded_lines(const std::string& output, const char* codeset) {
  std::string text = readable(output, codeset);
  replace_all(text, "\f", "␌");
  return lines_of(text);
}

// The lines from the first that differs to the last that differs, with their numbers: "-" as
// the transcript has them, "+" as the program wrote them.
std::string differing_lines(const std::string& expected, const std::string& actual,
                            const char* codeset) {
  const auto want = decoded_lines(expected, codeset);
  const auto got = decoded_lines(actual, codeset);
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

// Equal outputs, or the lines that differ, decoded from `codeset`, when the bytes differ.
::testing::AssertionResult same_output(const std::string& expected, const std::string& actual,
                                       const char* codeset = "CP1251") {
  if (expected == actual) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "the output differs from the transcript (- transcript, + output, line numbers of "
            "each):\n"
         << differing_lines(expected, actual, codeset);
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

const std::string notebook_folder = std::string(TRANSCRIPTS_DIR) + "/notebook";

// A codeset the notebook's sessions are tested in: the folder of its transcripts under
// notebook_folder, and the locale that has it. The package build has no locale but C and C.UTF-8,
// and leaves out the tests with "Locale" in their names.
struct NotebookCodeset {
  const char* folder;
  const char* test_name;
  testing_support::Locale locale;
};

const NotebookCodeset notebook_codesets[] = {
    {"", "Utf8", testing_support::c_utf8},
    {"koi8-r", "Koi8rLocale", testing_support::russian_koi8_r},
    {"cp1251", "Cp1251Locale", testing_support::russian_cp1251},
};

struct NotebookCase {
  NotebookCodeset codeset;
  std::string name;
};

void PrintTo(const NotebookCase& each, std::ostream* out) {
  *out << each.codeset.locale.name << ": " << each.name;
}

std::vector<NotebookCase> notebook_cases() {
  std::vector<NotebookCase> cases;
  for (const NotebookCodeset& codeset : notebook_codesets) {
    for (const std::string& name : case_names(notebook_folder)) {
      cases.push_back({codeset, name});
    }
  }
  return cases;
}

// A notebook's transcript as the build must write it in the codeset: its hint's keys that end
// the input, and its line ends.
std::string notebook_output_of(const std::string& transcript, const NotebookCodeset& codeset) {
  std::string text = read_file(transcript);
  if (const char* keys = std::getenv("QUADRATIC_END_OF_INPUT_KEYS")) {
    replace_all(text, "; конец — Ctrl+D\n", std::string("; конец — ") + keys + "\n");
  }
  with_the_builds_line_ends(text);
  return testing_support::convert_codeset(text, "UTF-8", codeset.locale.codeset);
}

// The notebook run under the case's locale on `input` writes `transcript` (in UTF-8) in that
// codeset, and ends well.
void expect_notebook_session(const NotebookCase& each, const std::string& input,
                             const std::string& transcript) {
  ASSERT_TRUE(testing_support::is_ready(each.codeset.locale));
  std::vector<std::string> command = testing_support::program_command(QUADRATIC_PROGRAM);
  command.emplace_back("--notebook");
  const auto finished =
      run_with_input(command, input, {std::string("LC_ALL=") + each.codeset.locale.name});
  EXPECT_TRUE(same_output(notebook_output_of(transcript, each.codeset), finished.output,
                          each.codeset.locale.codeset));
  EXPECT_EQ(finished.signal, 0);
  EXPECT_EQ(finished.exit_status, 0);
  EXPECT_EQ(finished.error_output, "");
}

std::string notebook_case_name(const ::testing::TestParamInfo<NotebookCase>& test) {
  return std::string(test.param.codeset.test_name) + "_" + test.param.name;
}

class NotebookTranscript : public ::testing::TestWithParam<NotebookCase> {};

TEST_P(NotebookTranscript, MatchesByteForByte) {
  const NotebookCase& each = GetParam();
  expect_notebook_session(each, read_file(notebook_folder + "/" + each.name + ".in"),
                          notebook_folder + "/" + each.codeset.folder + "/" + each.name + ".txt");
}

INSTANTIATE_TEST_SUITE_P(Notebook, NotebookTranscript, ::testing::ValuesIn(notebook_cases()),
                         notebook_case_name);

const std::string equations_folder = std::string(TRANSCRIPTS_DIR) + "/equations";

std::vector<NotebookCase> equation_cases() {
  std::vector<NotebookCase> cases;
  for (const NotebookCodeset& codeset : notebook_codesets) {
    for (const std::string& name : case_names(equations_folder, ".typed")) {
      const std::string transcript = equations_folder + "/" + codeset.folder + "/" + name + ".txt";
      if (std::filesystem::exists(transcript)) {
        cases.push_back({codeset, name});
      }
    }
  }
  return cases;
}

class EquationTranscript : public ::testing::TestWithParam<NotebookCase> {};

TEST_P(EquationTranscript, MatchesByteForByte) {
  const NotebookCase& each = GetParam();
  expect_notebook_session(
      each,
      testing_support::convert_codeset(read_file(equations_folder + "/" + each.name + ".typed"),
                                       "UTF-8", each.codeset.locale.codeset),
      equations_folder + "/" + each.codeset.folder + "/" + each.name + ".txt");
}

INSTANTIATE_TEST_SUITE_P(Equations, EquationTranscript, ::testing::ValuesIn(equation_cases()),
                         notebook_case_name);

}  // namespace
