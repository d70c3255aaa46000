// The command line, read as getopt_long reads it: -h, --help, -V, --version and their
// unambiguous prefixes answer and end, "--" ends the options, anything else is refused before the
// banner in one line. The answers come in the locale's codeset on a pipe too, where the screens
// stay Windows-1251; and the version shown is the one the Debian changelog gives.
#include <fcntl.h>

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness.h"
#include "locales.h"
#include "process.h"
#include "scoped_locale.h"
#include "terminal.h"

namespace {

using testing_support::Launch;
using testing_support::Outcome;
using testing_support::Stream;
using testing_support::utf8_to_cp1251;

const std::string version_line = std::string("quadratic ") + PROJECT_VERSION + "\n";
// In Russian, as the usage is.
const std::string version_text =
    version_line +
    "Copyright (C) 2026 The quadratic developers\n"
    "Лицензия: Expat, которую SPDX называет MIT.\n"
    "Программу можно свободно использовать, копировать, изменять и передавать.\n"
    "НИКАКИХ ГАРАНТИЙ нет, насколько это допускает закон.\n";
const std::string help_first_line = "Использование: quadratic [--notebook | --help | --version]\n";
// What the program writes to a pipe first when it starts as without arguments.
const std::string greeting_bytes =
    utf8_to_cp1251("Вас приветствует программа по расчёту квадратных уровнений.\n");
// What the notebook writes from an empty file: nothing, as its title, hint and prompts are for a
// terminal alone; the default modes would greet.
const std::string notebook_from_a_file;

// The refusals, each naming what is wrong: an option the program does not know, a value given to
// an option that takes none, an argument that is no option.
std::string refusal(const std::string& argument) {
  return "quadratic: неизвестный параметр «" + argument + "»; справка: quadratic --help\n";
}

std::string value_refused(const std::string& option, const std::string& argument) {
  return "quadratic: параметр " + option + " не принимает значения: «" + argument +
         "»; справка: quadratic --help\n";
}

std::string extra(const std::string& argument) {
  return "quadratic: лишний аргумент «" + argument + "»; справка: quadratic --help\n";
}

// The program with `arguments` under `locale`, standard input empty unless given, both output
// streams kept apart.
Outcome run_with_arguments(const std::vector<std::string>& arguments,
                           const std::string& locale = testing_support::c_utf8.name,
                           Stream output = Stream::pipe(),
                           Stream input = Stream::file("/dev/null", O_RDONLY)) {
  std::vector<std::string> command = testing_support::program_command(QUADRATIC_PROGRAM);
  command.insert(command.end(), arguments.begin(), arguments.end());
  Launch launch(command, {"LC_ALL=" + locale});
  launch.input = std::move(input);
  launch.output = std::move(output);
  launch.error = Stream::pipe();
  return testing_support::run(launch);
}

// Under C.UTF-8 the answers and the refusals are UTF-8, and the screens Windows-1251.
struct Case {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string output_begins;  // the bytes
  std::string error;          // the whole of standard error, UTF-8
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Options : public testing::TestWithParam<Case> {};

TEST_P(Options, AnswerAndEnd) {
  const Case& c = GetParam();
  const Outcome outcome = run_with_arguments(c.arguments);
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_status, c.status);
  EXPECT_EQ(outcome.output.substr(0, c.output_begins.size()), c.output_begins);
  if (c.output_begins.empty()) {
    EXPECT_EQ(outcome.output, "") << "nothing, not even the banner, before the refusal";
  }
  EXPECT_EQ(outcome.error_output, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, Options,
    testing::Values(
        Case{"version", {"--version"}, 0, version_text, ""},
        Case{"short_version", {"-V"}, 0, version_text, ""},
        Case{"version_prefix", {"--vers"}, 0, version_text, ""},
        Case{"shortest_version_prefix", {"--v"}, 0, version_text, ""},
        Case{"help", {"--help"}, 0, help_first_line, ""},
        Case{"short_help", {"-h"}, 0, help_first_line, ""},
        Case{"shortest_help_prefix", {"--h"}, 0, help_first_line, ""},
        Case{"first_option_decides", {"--help", "--version"}, 0, help_first_line, ""},
        Case{"first_short_option_decides", {"-V", "-h"}, 0, version_text, ""},
        Case{"first_of_a_cluster_decides", {"-hV"}, 0, help_first_line, ""},
        Case{"notebook", {"--notebook"}, 0, notebook_from_a_file, ""},
        Case{"short_notebook", {"-n"}, 0, notebook_from_a_file, ""},
        Case{"notebook_prefix", {"--note"}, 0, notebook_from_a_file, ""},
        Case{"notebook_before_the_end_of_options", {"-n", "--"}, 0, notebook_from_a_file, ""},
        Case{"help_answers_with_notebook", {"-n", "--help"}, 0, help_first_line, ""},
        Case{"version_answers_with_notebook", {"-Vn"}, 0, version_text, ""},
        Case{"notebook_given_a_value",
             {"--notebook=yes"},
             2,
             "",
             value_refused("--notebook", "--notebook=yes")},
        Case{"notebook_with_an_operand", {"-n", "1"}, 2, "", extra("1")},
        Case{"notebook_with_an_unknown_option", {"-n", "-x"}, 2, "", refusal("-x")},
        Case{"end_of_options_alone_starts_the_program", {"--"}, 0, greeting_bytes, ""},
        Case{"options_before_the_end_of_options", {"-V", "--"}, 0, version_text, ""},
        Case{"option_after_the_end_of_options", {"--", "--help"}, 2, "", extra("--help")},
        Case{"short_option_after_the_end_of_options", {"--", "-n"}, 2, "", extra("-n")},
        Case{"second_end_of_options", {"--", "--"}, 2, "", extra("--")},
        Case{"unknown_option", {"-x"}, 2, "", refusal("-x")},
        Case{"unknown_option_in_a_cluster", {"-hx"}, 2, "", refusal("-hx")},
        Case{"unknown_long_option", {"--helpful"}, 2, "", refusal("--helpful")},
        Case{"option_given_a_value", {"--help=yes"}, 2, "", value_refused("--help", "--help=yes")},
        Case{"prefix_given_a_value", {"--vers=1"}, 2, "", value_refused("--version", "--vers=1")},
        Case{"option_given_an_empty_value", {"--help="}, 2, "", value_refused("--help", "--help=")},
        Case{"unknown_option_given_a_value", {"--helpful=yes"}, 2, "", refusal("--helpful=yes")},
        Case{"value_after_a_good_option",
             {"-n", "--version=2"},
             2,
             "",
             value_refused("--version", "--version=2")},
        Case{"operand", {"eq.txt"}, 2, "", extra("eq.txt")},
        Case{"operand_before_an_option", {"extra", "--help"}, 2, "", extra("extra")},
        Case{"option_with_a_stray_argument", {"--version", "extra"}, 2, "", extra("extra")},
        Case{"windows_help_switch", {"/?"}, 2, "", extra("/?")},
        Case{"empty_argument", {""}, 2, "", extra("")},
        Case{"line_end_in_an_argument", {"a\nb"}, 2, "", extra("a\\nb")},
        Case{"line_end_in_an_option", {"-a\nb"}, 2, "", refusal("-a\\nb")},
        Case{"control_characters", {"\t\x01\x7f"}, 2, "", extra("\\t\\x01\\x7f")},
        Case{"bytes_that_are_no_utf8", {"a\xff\xd0"}, 2, "", extra("a\\xff\\xd0")},
        Case{"cyrillic_argument", {"привет"}, 2, "", extra("привет")},
        Case{"cyrillic_option", {"--привет"}, 2, "", refusal("--привет")}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(Options, HelpNamesEveryOptionAndTheManualPage) {
  const Outcome outcome = run_with_arguments({"--help"});
  for (const char* text :
       {"  -n, --notebook ", "  -h, --help ", "  -V, --version ", "man quadratic\n"}) {
    EXPECT_NE(outcome.output.find(text), std::string::npos) << text;
  }
}

// A file named where the program takes no operand is meant for its standard input: the refusal
// shows how, with the options given, where a shell takes the name as it stands. A folder, or a
// name with a blank, gets the pointer to the usage.
TEST(Options, FileNamedAsAnOperandIsShownTheWayToTheInput) {
  const testing_support::TemporaryFile file;
  if (file.path.find_first_of(" \t'\"$\\") != std::string::npos) {
    GTEST_SKIP() << "the temporary folder's name needs quotes in a shell: " << file.path;
  }
  const std::string refused = "quadratic: лишний аргумент «" + file.path + "»; ";
  EXPECT_EQ(run_with_arguments({file.path}).error_output,
            refused + "файл подаётся на ввод так: quadratic < " + file.path + "\n");
  EXPECT_EQ(run_with_arguments({"-n", file.path}).error_output,
            refused + "файл подаётся на ввод так: quadratic -n < " + file.path + "\n");

  const std::string folder = file.path.substr(0, file.path.rfind('/'));
  EXPECT_EQ(run_with_arguments({folder}).error_output, extra(folder));
  const std::string blank_name = file.path + " 2";
  std::ofstream(blank_name) << "1 -3 2\n";
  EXPECT_EQ(run_with_arguments({blank_name}).error_output, extra(blank_name));
  std::remove(blank_name.c_str());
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
  for (const testing_support::Locale& expected :
       {testing_support::c_utf8, testing_support::russian_koi8_r}) {
    SCOPED_TRACE(expected.name);
    if (const auto ready = testing_support::is_ready(expected); !ready) {
      ADD_FAILURE() << ready.message();
      continue;
    }
    const auto shown = [&](const std::string& utf8) {
      return testing_support::convert_codeset(utf8, "UTF-8", expected.codeset);
    };
    const std::string locale = std::string("LC_ALL=") + expected.name;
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

// At a terminal standard error shows on the same screen: the line of a read that failed starts a
// line of its own. Read from no terminal, the notebook writes no prompt before it, so nothing
// comes before that line.
TEST(Options, FailedReadOnALineOfItsOwnAtATerminal) {
  Launch launch({QUADRATIC_PROGRAM, "--notebook"}, {"LC_ALL=C.UTF-8"});
  launch.input = Stream::file("/", O_RDONLY | O_DIRECTORY);
  testing_support::Terminal terminal(launch, testing_support::fresh_terminal_settings());
  EXPECT_TRUE(terminal.wait_for("quadratic: не удалось прочитать стандартный ввод: "))
      << testing_support::last_part(terminal.screen());
  EXPECT_TRUE(terminal.screen().starts_with("quadratic: ")) << terminal.screen();
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 1);
}

// UTF-8 text as the program shows it in `codeset`: « and » that the codeset lacks as << and >>,
// and any other character it lacks as a "?".
std::string in_codeset(const std::string& utf8, const char* codeset) {
  const iconv_t conversion = iconv_open(codeset, "UTF-8");
  if (conversion == reinterpret_cast<iconv_t>(-1)) {
    testing_support::fail(std::string("iconv_open to ") + codeset);
  }
  std::string result;
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  while (in_left > 0) {
    char buffer[256];
    char* out = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t converted = iconv(conversion, &in, &in_left, &out, &out_left);
    result.append(buffer, static_cast<std::size_t>(out - buffer));
    if (converted != static_cast<std::size_t>(-1) || errno == E2BIG) {
      continue;
    }
    if (errno != EILSEQ) {
      testing_support::fail(std::string("iconv to ") + codeset);
    }
    const std::string_view rest(in, in_left);
    result += rest.starts_with("«") ? "<<" : rest.starts_with("»") ? ">>" : "?";
    do {
      ++in;
      --in_left;
    } while (in_left > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
  }
  iconv_close(conversion);
  return result;
}

// The system's reason for `error`, as the C library gives it under `locale`.
std::string reason_under(const char* locale, int error) {
  const testing_support::ScopedLocale scoped(locale);
  return std::strerror(error);
}

// A locale, the codeset the answers and complaints come in under it, and an argument in the
// locale's codeset with what the refusal shows of it.
struct PipeCase {
  testing_support::Locale locale;
  const char* codeset;
  std::string argument;
  std::string argument_shown;
};

void PrintTo(const PipeCase& c, std::ostream* out) { *out << c.locale.name; }

// A case's name in the test's name: its locale's, with "_" for what gtest's names cannot hold.
std::string locale_case_name(const testing::TestParamInfo<PipeCase>& param) {
  std::string name = param.param.locale.name;
  for (char& c : name) {
    if (c == '.' || c == '-') {
      c = '_';
    }
  }
  return name;
}

class MessagesOnAPipe : public testing::TestWithParam<PipeCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(testing_support::is_ready(GetParam().locale)); }

  static std::string shown(const std::string& utf8) { return in_codeset(utf8, GetParam().codeset); }
};

TEST_P(MessagesOnAPipe, HelpInTheLocalesCodeset) {
  const Outcome outcome = run_with_arguments({"--help"}, GetParam().locale.name);
  EXPECT_EQ(outcome.exit_status, 0);
  const std::string first_line = shown(help_first_line);
  const std::string last_line = shown("Подробное описание: man quadratic\n");
  EXPECT_EQ(outcome.output.substr(0, first_line.size()), first_line);
  ASSERT_GE(outcome.output.size(), last_line.size());
  EXPECT_EQ(outcome.output.substr(outcome.output.size() - last_line.size()), last_line);
}

TEST_P(MessagesOnAPipe, VersionInTheLocalesCodeset) {
  const Outcome outcome = run_with_arguments({"--version"}, GetParam().locale.name);
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.output, shown(version_text));
}

TEST_P(MessagesOnAPipe, RefusalInTheLocalesCodesetWithTheArgumentConverted) {
  const Outcome outcome = run_with_arguments({GetParam().argument}, GetParam().locale.name);
  EXPECT_EQ(outcome.exit_status, 2);
  EXPECT_EQ(outcome.error_output, shown("quadratic: лишний аргумент «") +
                                      GetParam().argument_shown +
                                      shown("»; справка: quadratic --help\n"));
}

TEST_P(MessagesOnAPipe, FailedWriteInTheLocalesCodesetWithTheSystemsReason) {
  const Outcome outcome =
      run_with_arguments({"--help"}, GetParam().locale.name, Stream::file("/dev/full", O_WRONLY));
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.error_output, shown("quadratic: не удалось записать стандартный вывод: ") +
                                      reason_under(GetParam().locale.name, ENOSPC) + "\n");
}

// The screens a pipe gets stay Windows-1251 under every locale.
TEST_P(MessagesOnAPipe, FailedReadInTheLocalesCodesetAfterTheScreensInWindows1251) {
  const Outcome outcome = run_with_arguments({}, GetParam().locale.name, Stream::pipe(),
                                             Stream::file("/", O_RDONLY | O_DIRECTORY));
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.output.substr(0, greeting_bytes.size()), greeting_bytes);
  EXPECT_EQ(outcome.error_output, shown("quadratic: не удалось прочитать стандартный ввод: ") +
                                      reason_under(GetParam().locale.name, EISDIR) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Locales, MessagesOnAPipe,
    testing::Values(PipeCase{testing_support::c_utf8, "UTF-8", "привет", "привет"},
                    PipeCase{testing_support::russian_utf8, "UTF-8", "привет", "привет"},
                    // The same word in KOI8-R.
                    PipeCase{testing_support::russian_koi8_r, "KOI8-R", "\xd0\xd2\xc9\xd7\xc5\xd4",
                             "\xd0\xd2\xc9\xd7\xc5\xd4"},
                    // Nor ISO-8859-5 nor CP866 has the guillemets, as KOI8-R has none.
                    PipeCase{testing_support::russian_iso_8859_5, "ISO-8859-5", "x", "x"},
                    PipeCase{testing_support::russian_cp866, "IBM866", "x", "x"},
                    // ASCII has no Russian letters: the texts come in UTF-8, and the bytes of a
                    // UTF-8 argument, which are no ASCII, escaped.
                    PipeCase{testing_support::c_ascii, "UTF-8", "привет",
                             "\\xd0\\xbf\\xd1\\x80\\xd0\\xb8\\xd0\\xb2\\xd0\\xb5\\xd1\\x82"}),
    locale_case_name);

// Characters of three and four bytes in a refused argument. Under UTF-8 each is written back
// whole, as the bytes it came in; where the locale's codeset has no Russian the texts are UTF-8,
// and the argument's bytes are that codeset's characters: in Latin-1 a letter or sign each (the
// C1 controls among them escaped), in ASCII none, so that every byte is escaped.
class CharactersOfSeveralBytesRefused : public testing::TestWithParam<PipeCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(testing_support::is_ready(GetParam().locale)); }
};

TEST_P(CharactersOfSeveralBytesRefused, WrittenBackByteForByte) {
  const Outcome outcome = run_with_arguments({GetParam().argument}, GetParam().locale.name);
  EXPECT_EQ(outcome.exit_status, 2);
  EXPECT_EQ(outcome.error_output, extra(GetParam().argument_shown));
}

// U+FFE5 (three bytes), U+1F600, U+20B9F and U+10FFFD, the last of the private use (four): each
// bit that the bytes after the first carry is set in one of them.
const std::string wide_characters = "\xef\xbf\xa5\xf0\x9f\x98\x80\xf0\xa0\xae\x9f\xf4\x8f\xbf\xbd";

INSTANTIATE_TEST_SUITE_P(
    Locales, CharactersOfSeveralBytesRefused,
    testing::Values(PipeCase{testing_support::c_utf8, "UTF-8", wide_characters, wide_characters},
                    PipeCase{testing_support::german_latin_1, "UTF-8", wide_characters,
                             "ï¿¥ð\\x9f\\x98\\x80ð\u00a0®\\x9fô\\x8f¿½"},
                    PipeCase{testing_support::c_ascii, "UTF-8", wide_characters,
                             "\\xef\\xbf\\xa5\\xf0\\x9f\\x98\\x80\\xf0\\xa0\\xae\\x9f"
                             "\\xf4\\x8f\\xbf\\xbd"}),
    locale_case_name);

}  // namespace
