// The notebook (quadratic --notebook) end to end, beyond its transcripts: typed at a terminal,
// with the line editor and with the terminal's own line; numbers at the limits; and standard
// streams that cannot be read or written, which end it as they end the program's other modes.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fault_injection.h"
#include "harness.h"
#include "locales.h"
#include "process.h"
#include "scoped_locale.h"
#include "terminal.h"
#include "terminal_assertions.h"

namespace {

using testing_support::end_of_input_key;
using testing_support::Launch;
using testing_support::left;
using testing_support::Outcome;
using testing_support::Stream;
using testing_support::Terminal;

const std::vector<std::string> notebook_command = {QUADRATIC_PROGRAM, "--notebook"};

// The first prompt, after the title, the hint and an empty line (UTF-8).
const std::string first_prompt = " Ctrl+D\n\nуравнение или a = ";

// x² − 4,2x + 4,41 = 0, typed with a point and mended into a comma: Left, Backspace over the
// point, the comma, End, and the last coefficient.
const std::string comma_mended = "1 -4.2" + left + "\x7f," + "\x1bOF 4,41\r";

struct TypingCase {
  const char* name;
  testing_support::Locale locale;
  const char* term;
  std::string keys;
  const char* solution_begins;  // UTF-8, as the locale's codeset shows it
  const char* answer;
  // A part of the system that fails (fault_injection.h), or nullptr.
  const char* fault = nullptr;
};

void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.name; }

// What arrives on the screen in the locale's codeset, its lines ended as a terminal ends them.
std::string on_screen(const std::string& utf8, const testing_support::Locale& locale) {
  std::string text = testing_support::convert_codeset(utf8, "UTF-8", locale.codeset);
  std::string shown;
  for (const char c : text) {
    if (c == '\n') {
      shown += '\r';
    }
    shown += c;
  }
  return shown;
}

class TypedAtATerminal : public ::testing::TestWithParam<TypingCase> {};

// The typed line is the echo's; the solution follows on the next line, without the prompts the
// line has answered, and the next equation's prompt after an empty line. Ctrl+D there ends the
// program with status 0 and the terminal's settings as they were.
TEST_P(TypedAtATerminal, SolvesTheEditedLine) {
  const TypingCase& c = GetParam();
  ASSERT_TRUE(testing_support::is_ready(c.locale));
  const termios before = testing_support::starting_settings();
  Launch launch(notebook_command,
                {std::string("LC_ALL=") + c.locale.name, std::string("TERM=") + c.term});
  if (c.fault != nullptr) {
    launch.environment = testing_support::with_faults(launch.environment, {c.fault});
  }
  Terminal terminal(launch, before);
  // With the line editor, keys typed before it has taken the terminal would be the terminal's
  // own line's, and slow emulation makes that likely. Where it cannot be set up, the prompt is
  // written once the readings have fallen back to the terminal's own line.
  bool (*ready)(const termios&) = testing_support::takes_single_keys;
  if (std::string_view(c.term) == "dumb") {
    ready = testing_support::any_settings;
  } else if (c.fault != nullptr) {
    ready = testing_support::canonical_with_echo;
  }
  ASSERT_TRUE(testing_support::reaches(terminal, on_screen(first_prompt, c.locale), ready));
  terminal.type(c.keys);
  ASSERT_TRUE(testing_support::arrives(terminal, "\r\n" + on_screen(c.solution_begins, c.locale)));
  ASSERT_TRUE(testing_support::arrives(
      terminal, on_screen(std::string(c.answer) + "\n\nуравнение или a = ", c.locale)));
  terminal.type(end_of_input_key);
  const Outcome ending = terminal.wait_for_exit();
  EXPECT_EQ(ending.exit_status, 0);
  EXPECT_TRUE(terminal.unmatched().ends_with("\r\n")) << terminal.unmatched();
  EXPECT_EQ(testing_support::describe(terminal.settings()), testing_support::describe(before));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TypedAtATerminal,
    ::testing::Values(
        TypingCase{"line_editor", testing_support::russian_utf8, "xterm", comma_mended,
                   "x² − 4,2x + 4,41 = 0\nУмножим обе части на 100: 100x² − 420x + 441 = 0\n",
                   "Ответ: x = 2,1."},
        TypingCase{"line_editor_koi8_r", testing_support::russian_koi8_r, "xterm", comma_mended,
                   "x² - 4,2x + 4,41 = 0\nУмножим обе части на 100: 100x² - 420x + 441 = 0\n",
                   "Ответ: x = 2,1."},
        // Where the cursor cannot move, the terminal's own line: Backspace alone edits it.
        TypingCase{"terminals_own_line", testing_support::russian_utf8, "dumb",
                   "1 -4.\x7f,2 4,41\r", "x² − 4,2x + 4,41 = 0\n", "Ответ: x = 2,1."},
        // libedit's el_init returns nothing at the first reading, which has its prompt: the
        // prompt stays, and the terminal's own line takes the keys from there on.
        TypingCase{"line_editor_not_set_up", testing_support::russian_utf8, "xterm",
                   "1 -4.\x7f,2 4,41\r", "x² − 4,2x + 4,41 = 0\n", "Ответ: x = 2,1.",
                   "FAULT_EL_INIT=fail"},
        TypingCase{"two_lines_of_numbers", testing_support::c_utf8, "xterm", "3 5\r-2\r",
                   "3x² + 5x − 2 = 0\n", "Ответ: x₁ = −2; x₂ = 1/3 ≈ 0,333333."},
        // An equation at the first prompt, whose Cyrillic the line editor draws with the line.
        TypingCase{"equation", testing_support::russian_utf8, "xterm",
                   "x(x + 5\x7f"
                   "3" +
                       left + "\x1bOF) = 21\r",
                   "x(x + 3) = 21\nРаскроем скобки: x² + 3x = 21\n",
                   "Ответ: x₁ = (−3 − √93)/2 ≈ −6,32183; x₂ = (−3 + √93)/2 ≈ 3,32183."},
        // х² = 4х typed in KOI8-R: the Cyrillic х and the ² are that codeset's bytes.
        TypingCase{
            "equation_koi8_r", testing_support::russian_koi8_r, "xterm", "\xC8\x9D = 4\xC8\r",
            "х² = 4х\nПеренесём все члены в левую часть: х² - 4х = 0\n", "Ответ: х1 = 0; х2 = 4."}),
    [](const auto& test) { return std::string(test.param.name); });

// Under C.UTF-8 the system's reasons are the English ones, and the complaints UTF-8.
Outcome run_notebook(Stream input, Stream output) {
  Launch launch(notebook_command, {"LC_ALL=C.UTF-8"});
  launch.input = std::move(input);
  launch.output = std::move(output);
  launch.error = Stream::pipe();
  return testing_support::run(launch);
}

std::string reason(int error) {
  const testing_support::ScopedLocale scoped("C.UTF-8");
  return std::strerror(error);
}

TEST(NotebookStreams, InputThatCannotBeReadEndsItWithStatus1) {
  const Outcome outcome =
      run_notebook(Stream::file("/", O_RDONLY | O_DIRECTORY), Stream::file("/dev/null", O_WRONLY));
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.error_output,
            "quadratic: не удалось прочитать стандартный ввод: " + reason(EISDIR) + "\n");
}

// From a file the notebook writes only the solutions, so the file holds an equation to solve.
TEST(NotebookStreams, OutputThatCannotBeWrittenEndsItWithStatus1) {
  const std::filesystem::path equation =
      std::filesystem::temp_directory_path() / ("quadratic-equation-" + std::to_string(getpid()));
  std::ofstream(equation) << "1 -3 2\n";
  const Outcome outcome =
      run_notebook(Stream::file(equation, O_RDONLY), Stream::file("/dev/full", O_WRONLY));
  std::filesystem::remove(equation);
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.error_output,
            "quadratic: не удалось записать стандартный вывод: " + reason(ENOSPC) + "\n");
}

// The largest numbers within the limits are read and solved: 10,000 digits, and exponents of
// ±10,000; one digit more is too long.
TEST(NotebookLimits, NumbersAtTheLimitsAreSolved) {
  const std::string nines(10'000, '9');
  const auto answer_of = [](const std::string& input) {
    const Outcome outcome = testing_support::run_with_input(notebook_command, input);
    EXPECT_EQ(outcome.exit_status, 0) << input.substr(0, 40);
    const auto answer = outcome.output.rfind("Ответ: ");
    return answer == std::string::npos ? outcome.output.substr(0, 200)
                                       : outcome.output.substr(answer, 60);
  };
  EXPECT_EQ(answer_of("0 " + nines + " -" + nines + "\n"), "Ответ: x = 1.\n\n");
  EXPECT_EQ(answer_of("0 1e10000 -1E+10000\n"), "Ответ: x = 1.\n\n");
  EXPECT_EQ(answer_of("0 1e-10000 -1e-10000\n"), "Ответ: x = 1.\n\n");
  EXPECT_TRUE(answer_of("0 2 -" + nines + "\n").starts_with("Ответ: x = "));
  const Outcome beyond = testing_support::run_with_input(notebook_command, nines + "9 1 1\n");
  EXPECT_NE(beyond.output.find("Слишком длинное число: «99999999999999999999...»"),
            std::string::npos);
  EXPECT_EQ(beyond.output.find("Ответ"), std::string::npos);
  // A word longer than the 20,000 bytes kept of one is too long as well, whatever it holds (typed
  // for b, since at the first prompt a line with letters is an equation).
  const Outcome longer = testing_support::run_with_input(
      notebook_command, "1\n" + std::string(20'065, 'x') + " 1 1\n");
  EXPECT_NE(longer.output.find("Слишком длинное число: «xxxxxxxxxxxxxxxxxxxx...»"),
            std::string::npos)
      << longer.output.substr(0, 300);
}

// A word that is no number, typed for b, is named whole in its line, each control character in it
// escaped, which makes one of 20,000 bytes (what a word may keep) a text of 80,000: longer than all
// the output can hold at once, or, with fewer, than what is left of it after the line's beginning.
// Either arrives byte for byte, after that beginning.
TEST(NotebookLimits, WordNamedWholeBeyondTheOutputsRoom) {
  for (const std::size_t size : {std::size_t{20'000}, std::size_t{16'383}}) {
    SCOPED_TRACE(size);
    std::string escaped;
    for (std::size_t i = 0; i < size; ++i) {
      escaped += "\\x01";
    }
    const Outcome outcome = testing_support::run_with_input(
        notebook_command, "1\n" + std::string(size, '\x01') + "\n", {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(outcome.exit_status, 0);
    const std::string expected_end = "Не число: «" + escaped +
                                     "». Вводите целое число, 2,5 или 2.5, 1/3 или 1e-3.\n"
                                     "Уравнение не дописано: нет b и c.\n";
    EXPECT_TRUE(outcome.output.ends_with(expected_end))
        << "the output's last 200 bytes: "
        << outcome.output.substr(outcome.output.size() -
                                 std::min<std::size_t>(200, outcome.output.size()));
  }
}

}  // namespace
