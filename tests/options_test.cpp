// The command line: --help and --version answer and end, anything else is refused before the
// banner, and the version shown is the one the Debian changelog gives.
#include <fcntl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"
#include "process.h"
#include "scoped_locale.h"
#include "terminal.h"

namespace {

using testing_support::Launch;
using testing_support::Outcome;
using testing_support::Stream;
using testing_support::utf8_to_cp1251;

const std::string version_line = std::string("quadratic ") + PROJECT_VERSION + "\n";
const std::string help_first_line = "Использование: quadratic [--help | --version]\n";

// The program with `arguments`, standard input empty, both output streams kept apart.
Outcome run_with_arguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = testing_support::program_command(QUADRATIC_PROGRAM);
  command.insert(command.end(), arguments.begin(), arguments.end());
  Launch launch(command, {"LC_ALL=C.UTF-8"});
  launch.input = Stream::file("/dev/null", O_RDONLY);
  launch.output = Stream::pipe();
  launch.error = Stream::pipe();
  return testing_support::run(launch);
}

struct Case {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string output_begins;  // UTF-8; the program writes it as Windows-1251
  std::string error;          // UTF-8, the whole of standard error
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Options : public testing::TestWithParam<Case> {};

TEST_P(Options, AnswerAndEnd) {
  const Case& c = GetParam();
  const Outcome outcome = run_with_arguments(c.arguments);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_status, c.status);
  EXPECT_EQ(outcome.output.substr(0, utf8_to_cp1251(c.output_begins).size()),
            utf8_to_cp1251(c.output_begins));
  if (c.output_begins.empty()) {
    EXPECT_EQ(outcome.output, "") << "nothing, not even the banner, before the refusal";
  }
  EXPECT_EQ(outcome.error_output, utf8_to_cp1251(c.error));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, Options,
    testing::Values(Case{"version", {"--version"}, 0, version_line, ""},
                    Case{"help", {"--help"}, 0, help_first_line, ""},
                    Case{"first_option_decides", {"--help", "--version"}, 0, help_first_line, ""},
                    Case{"unknown_option",
                         {"-x"},
                         2,
                         "",
                         "quadratic: неизвестный параметр «-x»; справка: quadratic --help\n"},
                    Case{"option_with_a_stray_argument",
                         {"--version", "extra"},
                         2,
                         "",
                         "quadratic: неизвестный параметр «extra»; справка: quadratic --help\n"},
                    Case{"empty_argument",
                         {""},
                         2,
                         "",
                         "quadratic: неизвестный параметр «»; справка: quadratic --help\n"}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(Options, HelpNamesBothOptionsAndTheManualPage) {
  const Outcome outcome = run_with_arguments({"--help"});
  for (const char* text : {"--help ", "--version ", "man quadratic\n"}) {
    EXPECT_NE(outcome.output.find(text), std::string::npos) << text;
  }
}

// The first line of debian/changelog: "quadratic (VERSION) DISTRIBUTION; urgency=...".
std::string changelog_version() {
  std::ifstream changelog(CHANGELOG);
  std::string first_line;
  std::getline(changelog, first_line);
  std::smatch match;
  if (!std::regex_search(first_line, match, std::regex(R"(^quadratic \(([^)]+)\))"))) {
    return "no version in: " + first_line;
  }
  return match[1];
}

TEST(Options, VersionIsTheChangelogs) {
  EXPECT_EQ(changelog_version(), PROJECT_VERSION);
  EXPECT_EQ(run_with_arguments({"--version"}).output.substr(0, version_line.size()),
            "quadratic " + changelog_version() + "\n");
}

// The version on a manual page's title line: .TH QUADRATIC 1 DATE "quadratic VERSION" ...
std::string manual_page_version(const std::string& page) {
  std::ifstream source(std::string(MANUAL_PAGES_DIR) + "/" + page);
  const std::regex title(R"re(^\.TH QUADRATIC 1 \S+ "quadratic ([^"]+)")re");
  std::smatch match;
  for (std::string line; std::getline(source, line);) {
    if (std::regex_search(line, match, title)) {
      return match[1];
    }
  }
  return "no title line in doc/" + page;
}

// The version is written in project() and, by hand, on both manual pages' title lines.
TEST(Options, ManualPagesNameTheProjectsVersion) {
  EXPECT_EQ(manual_page_version("quadratic.1"), PROJECT_VERSION);
  EXPECT_EQ(manual_page_version("quadratic.ru.1"), PROJECT_VERSION);
}

// On a terminal the usage and the refusal read in the terminal's codeset, as every text does.
TEST(Options, ReadableOnATerminal) {
  struct Expected {
    const char* locale;
    const char* codeset;
  };
  for (const Expected expected :
       {Expected{"C.UTF-8", "UTF-8"}, Expected{"ru_RU.KOI8-R", "KOI8-R"}}) {
    SCOPED_TRACE(expected.locale);
    if (!testing_support::locale_exists(expected.locale)) {
      ADD_FAILURE() << "the locale " << expected.locale << " is missing";
      continue;
    }
    const auto shown = [&](const std::string& utf8) {
      return testing_support::convert_codeset(utf8, "UTF-8", expected.codeset);
    };
    const std::string locale = std::string("LC_ALL=") + expected.locale;
    {
      Launch launch({QUADRATIC_PROGRAM, "--help"}, {locale});
      testing_support::Terminal terminal(launch, testing_support::fresh_terminal_settings());
      EXPECT_TRUE(terminal.wait_for(shown("Использование: quadratic")));
      EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
    }
    {
      Launch launch({QUADRATIC_PROGRAM, "-x"}, {locale});
      testing_support::Terminal terminal(launch, testing_support::fresh_terminal_settings());
      EXPECT_TRUE(terminal.wait_for(shown("неизвестный параметр")));
      EXPECT_EQ(terminal.wait_for_exit().exit_status, 2);
    }
  }
}

}  // namespace
