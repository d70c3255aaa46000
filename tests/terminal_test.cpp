// The program on a terminal, as a person meets it: texts in the terminal's codeset, a pause that
// takes one key without Enter and without echo, prompts on the screen before the typing, and the
// terminal's settings given back however the program ends.
//
// The terminal keeps its usual settings, so what arrives has "\r\n" line ends and the echo of
// every line typed outside the pause.
#include <fcntl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "emulation.h"
#include "locales.h"
#include "process.h"
#include "terminal.h"
#include "terminal_assertions.h"

namespace {

using testing_support::answer_of_1_m3_2;
using testing_support::arrives;
using testing_support::at_first_coefficient;
using testing_support::banner;
using testing_support::describe;
using testing_support::end_of_input_key;
using testing_support::interrupt_key;
using testing_support::is_ready;
using testing_support::Locale;
using testing_support::menu;
using testing_support::menu_end;
using testing_support::pause_is_waiting;
using testing_support::pause_prompt;
using testing_support::pause_waits;
using testing_support::starting_settings;
using testing_support::takes_single_keys;
using testing_support::Terminal;
using testing_support::utf8_locale;
using testing_support::xterm;
using namespace std::chrono_literals;

const std::string clearing = "\x1b[H\x1b[2J\x1b[3J";
const std::string answer_only_title =
    "Только ответ\r\n"
    "Старший коэффициент `a`  Коэффициент при X `b`  Свободный член `c` \r\n"
    "Формула: ax^2+bx+c\r\n"
    "\r\n";

// The screens here are those of a terminal of no known kind (TERM unset): the readings take the
// terminal's own lines and the clearing is the ANSI sequence. The line editor and the kinds that
// terminfo knows are tested in editor_test.cpp.
class TerminalTest : public ::testing::Test {
 protected:
  TerminalTest() { unsetenv("TERM"); }

  const termios before = starting_settings();
};

TEST_F(TerminalTest, PauseTakesOneKeyUnseenThenClearsTheScreenForTheMenu) {
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale}, before);
  ASSERT_TRUE(pause_is_waiting(terminal));
  EXPECT_EQ(terminal.screen(), banner + pause_prompt);
  EXPECT_TRUE(terminal.settings().c_lflag & ISIG) << "Ctrl+C must still interrupt the pause";
  EXPECT_TRUE(terminal.stays_quiet(300ms))
      << "written before any key: " << ::testing::PrintToString(terminal.unmatched());

  terminal.type("x");
  ASSERT_TRUE(arrives(terminal, menu));
  EXPECT_EQ(terminal.screen(), banner + pause_prompt + "\r\n" + clearing + menu);
  EXPECT_EQ(describe(terminal.settings()), describe(before)) << "at the menu after the pause";

  terminal.type("0\r");
  const auto ending = terminal.wait_for_exit();
  EXPECT_TRUE(ending.ended);
  EXPECT_EQ(ending.exit_status, 0);
  EXPECT_EQ(terminal.unmatched(), "0\r\n");
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

// The banner waits 0.4 s after its first line and 0.5 s after its second. Each line is timed
// from before the program starts, as a busy machine can make a line arrive later, never sooner:
// the second no sooner than 0.4 s, the empty line after it no sooner than 0.9 s. The first line
// shows while the program waits after it, alone, not with the second once the wait is over.
TEST_F(TerminalTest, BannerWaitsAfterEachOfItsLines) {
  const auto started = std::chrono::steady_clock::now();
  const auto milliseconds_since_start = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 started)
        .count();
  };
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale}, before);
  ASSERT_TRUE(terminal.wait_for("Вас приветствует программа по расчёту квадратных уровнений.\r\n"));
  EXPECT_EQ(terminal.unmatched(), "") << "came with the first line";
  ASSERT_TRUE(terminal.wait_for("Решение через дискриминант\r\n"));
  const auto second_line = milliseconds_since_start();
  ASSERT_TRUE(terminal.wait_for("\r\n"));
  const auto empty_line = milliseconds_since_start();
  EXPECT_GE(second_line, 400) << "ms from the start to the second line";
  EXPECT_GE(empty_line, 900) << "ms from the start to the empty line after the second";
}

// A whole session typed at the keyboard shows exactly what the same lines give on a pipe, in the
// terminal's codeset: the banner, the menu, the prompts, the numbers, the line ends.
enum class Typing { line, key, end_of_input };

struct Step {
  Typing typing;
  std::string after;  // what is on the screen, in UTF-8, when the step is typed
  std::string text;   // the line typed before Enter, or the key pressed at a pause
};

Step line_after(std::string after, std::string text) {
  return {Typing::line, std::move(after), std::move(text)};
}
Step key_at_pause() { return {Typing::key, pause_prompt, "x"}; }
Step end_of_input_after(std::string after) { return {Typing::end_of_input, std::move(after), ""}; }

struct Session {
  const char* name;
  Locale locale;  // LC_ALL
  std::vector<Step> steps;
};

void PrintTo(const Session& session, std::ostream* out) { *out << session.name; }

const Session sessions[] = {
    {"answer_two_roots",
     testing_support::c_utf8,
     {key_at_pause(), line_after(menu_end, "1"), line_after("a= ", "1 -3 2"), key_at_pause(),
      end_of_input_after("a= ")}},
    {"answer_exponents_and_infinity",
     testing_support::c_utf8,
     {key_at_pause(), line_after(menu_end, "1"), line_after("a= ", "1e-30 0 1e-30"), key_at_pause(),
      line_after("a= ", "1 1e20 1"), key_at_pause(), end_of_input_after("a= ")}},
    {"answer_one_coefficient_a_line_after_a_rejected_a",
     testing_support::c_utf8,
     {key_at_pause(), line_after(menu_end, "1"), line_after("a= ", "0"), key_at_pause(),
      line_after("a= ", "1"), line_after("b= ", "-2"), line_after("c= ", "1"), key_at_pause(),
      end_of_input_after("a= ")}},
    {"worked_large_discriminant",
     testing_support::c_utf8,
     {key_at_pause(), line_after(menu_end, "2"), line_after("a= ", "1 2000000 1"), key_at_pause(),
      end_of_input_after("a= ")}},
    {"worked_decimal_point_under_a_comma_locale",
     testing_support::russian_utf8,
     {key_at_pause(), line_after(menu_end, "2"), line_after("a= ", "0.5 -3 4"), key_at_pause(),
      end_of_input_after("a= ")}},
    {"no_such_mode_then_close",
     testing_support::c_utf8,
     {key_at_pause(), line_after(menu_end, "5"), key_at_pause(), line_after(menu_end, "0")}},
    {"end_of_input_at_the_menu",
     testing_support::c_utf8,
     {key_at_pause(), end_of_input_after(menu_end)}},
    // The C locale's codeset cannot show Cyrillic: the terminal gets UTF-8.
    {"answer_two_roots_under_the_c_locale",
     testing_support::c_ascii,
     {key_at_pause(), line_after(menu_end, "1"), line_after("a= ", "1 -3 2"), key_at_pause(),
      end_of_input_after("a= ")}},
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string pipe_input(const Session& session) {
  std::string input;
  for (const Step& step : session.steps) {
    if (step.typing == Typing::line) {
      input += step.text + "\n";
    }
  }
  return input;
}

// The pipe's output as the terminal shows it, with the echo of each typed line after the text it
// was typed at. The pause's prompt and line end are the same bytes on both.
std::string expected_screen(const Session& session, const std::string& pipe_output) {
  const std::string converted = testing_support::cp1251_to_utf8(pipe_output);
  std::string screen = replaced(replaced(converted, "\n", "\r\n"), "\f", clearing);
  std::size_t at = 0;
  for (const Step& step : session.steps) {
    const std::string after = step.after;
    at = screen.find(after, at);
    if (at == std::string::npos) {
      ADD_FAILURE() << "the pipe's output has no " << ::testing::PrintToString(step.after);
      return screen;
    }
    at += after.size();
    if (step.typing == Typing::line) {
      const std::string echo = step.text + "\r\n";
      screen.insert(at, echo);
      at += echo.size();
    }
  }
  return screen;
}

::testing::AssertionResult type_step(Terminal& terminal, const Step& step) {
  switch (step.typing) {
    case Typing::line: {
      const auto shown = arrives(terminal, step.after);
      if (shown) {
        terminal.type(step.text + "\r");
      }
      return shown;
    }
    case Typing::key: {
      const auto waiting = pause_is_waiting(terminal, step.after);
      if (waiting) {
        terminal.type(step.text);
      }
      return waiting;
    }
    case Typing::end_of_input: {
      const auto shown = arrives(terminal, step.after);
      if (shown) {
        terminal.type(end_of_input_key);
      }
      return shown;
    }
  }
  return ::testing::AssertionFailure() << "no such step";
}

class TypedSession : public TerminalTest, public ::testing::WithParamInterface<Session> {};

TEST_P(TypedSession, ShowsWhatAPipeGets) {
  const Session& session = GetParam();
  ASSERT_TRUE(is_ready(session.locale));
  const std::string locale = std::string("LC_ALL=") + session.locale.name;
  const auto piped =
      testing_support::run_with_input({QUADRATIC_PROGRAM}, pipe_input(session), {locale});
  ASSERT_EQ(piped.exit_status, 0);

  Terminal terminal(QUADRATIC_PROGRAM, {locale}, before);
  for (const Step& step : session.steps) {
    ASSERT_TRUE(type_step(terminal, step))
        << "screen so far: " << ::testing::PrintToString(terminal.screen());
  }
  const auto ending = terminal.wait_for_exit();
  EXPECT_TRUE(ending.ended);
  EXPECT_EQ(ending.exit_status, 0);
  EXPECT_EQ(terminal.screen(), expected_screen(session, piped.output));
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

INSTANTIATE_TEST_SUITE_P(Sessions, TypedSession, ::testing::ValuesIn(sessions),
                         [](const auto& test) { return std::string(test.param.name); });

// Whatever one key sends at the pause is taken whole: nothing of it is left to the next reading,
// which would otherwise fail and, at the menu, close the program.
struct Key {
  const char* name;
  std::string bytes;
};

void PrintTo(const Key& key, std::ostream* out) { *out << key.name; }

const Key keys[] = {
    {"arrow_up", "\x1b[A"},       {"f5", "\x1b[15~"},      {"f1", "\x1bOP"},
    {"cyrillic_zhe", "\xd0\xb6"}, {"lone_escape", "\x1b"}, {"enter", "\r"},
};

class KeyAtPause : public TerminalTest, public ::testing::WithParamInterface<Key> {};

TEST_P(KeyAtPause, LeavesNothingForTheNextReading) {
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale}, before);
  ASSERT_TRUE(pause_is_waiting(terminal));
  terminal.type(GetParam().bytes);
  ASSERT_TRUE(arrives(terminal, menu));
  terminal.type("1\r");
  ASSERT_TRUE(arrives(terminal, answer_only_title + "a= "));
  EXPECT_EQ(terminal.screen(), banner + pause_prompt + "\r\n" + clearing + menu + "1\r\n" +
                                   clearing + answer_only_title + "a= ");
  terminal.type(end_of_input_key);
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyAtPause, ::testing::ValuesIn(keys),
                         [](const auto& test) { return std::string(test.param.name); });

// However a signal ends the program, the terminal is left as it was found: also when the
// signal comes while the pause has it in single-key mode, or the line editor has a half-typed
// line or waits for the first key of one, or is held in the echo of a key by the terminal's
// output stopped (Ctrl+S).
enum class Where { pause, at_menu, edited_line, empty_edited_line, echo_held };

struct SignalCase {
  const char* name;
  std::string typed;  // a key that makes the terminal send the signal, or nothing
  int signal;         // the signal sent, or raised by the typed key
  Where where;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

const SignalCase signal_cases[] = {
    {"ctrl_c_during_pause", interrupt_key, SIGINT, Where::pause},
    {"sigterm_during_pause", "", SIGTERM, Where::pause},
    {"sighup_during_pause", "", SIGHUP, Where::pause},
    {"ctrl_c_at_menu", interrupt_key, SIGINT, Where::at_menu},
    {"ctrl_backslash_during_pause", testing_support::quit_key, SIGQUIT, Where::pause},
    {"sigpipe_during_pause", "", SIGPIPE, Where::pause},
    {"sigxfsz_during_pause", "", SIGXFSZ, Where::pause},
    {"sigalrm_during_pause", "", SIGALRM, Where::pause},
    {"sigusr1_during_pause", "", SIGUSR1, Where::pause},
    {"sigusr2_during_pause", "", SIGUSR2, Where::pause},
    {"ctrl_c_at_an_edited_line", interrupt_key, SIGINT, Where::edited_line},
    {"ctrl_backslash_at_an_edited_line", testing_support::quit_key, SIGQUIT, Where::edited_line},
    {"sigterm_at_an_edited_line", "", SIGTERM, Where::edited_line},
    {"sighup_at_an_edited_line", "", SIGHUP, Where::edited_line},
    {"sigterm_before_the_first_key_of_an_edited_line", "", SIGTERM, Where::empty_edited_line},
    {"ctrl_c_before_the_first_key_of_an_edited_line", interrupt_key, SIGINT,
     Where::empty_edited_line},
    {"sigterm_while_an_edited_lines_echo_is_held", "", SIGTERM, Where::echo_held},
};

class SignalEnding : public TerminalTest, public ::testing::WithParamInterface<SignalCase> {
 protected:
  // The program where the case has the signal come.
  ::testing::AssertionResult brought_to(Terminal& terminal, Where where) {
    switch (where) {
      case Where::pause:
        return pause_is_waiting(terminal);
      case Where::at_menu: {
        const auto waiting = pause_is_waiting(terminal);
        if (waiting) {
          terminal.type("x");
          return arrives(terminal, menu);
        }
        return waiting;
      }
      case Where::edited_line: {
        const auto reading = at_first_coefficient(terminal, takes_single_keys);
        if (reading) {
          terminal.type("1 -3");
          return arrives(terminal, "1 -3");
        }
        return reading;
      }
      case Where::empty_edited_line:
        return at_first_coefficient(terminal, takes_single_keys);
      case Where::echo_held: {
        const auto reading = at_first_coefficient(terminal, takes_single_keys);
        if (!reading) {
          return reading;
        }
        terminal.type("\x13");  // Ctrl+S: the terminal writes nothing more until Ctrl+Q
        terminal.type("1");
        if (!terminal.stays_quiet(300ms)) {
          return ::testing::AssertionFailure() << "the echo came though the output was stopped";
        }
        return ::testing::AssertionSuccess();
      }
    }
    return ::testing::AssertionFailure() << "no such place";
  }
};

TEST_P(SignalEnding, LeavesTheTerminalAsItWas) {
  const SignalCase& c = GetParam();
  testing_support::Environment environment = {utf8_locale};
  if (c.where == Where::edited_line || c.where == Where::empty_edited_line ||
      c.where == Where::echo_held) {
    environment.push_back(xterm);
  }
  Terminal terminal(QUADRATIC_PROGRAM, environment, before);
  ASSERT_TRUE(brought_to(terminal, c.where));
  if (c.typed.empty()) {
    terminal.send_signal(c.signal);
  } else {
    terminal.type(c.typed);
  }
  const auto ending = terminal.wait_for_exit();
  EXPECT_TRUE(ending.ended);
  EXPECT_EQ(ending.signal, c.signal);
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEnding, ::testing::ValuesIn(signal_cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace

// Russian on the screen under every locale: in the locale's codeset when that codeset has the
// letters, in UTF-8, which nearly every terminal emulator takes, when it has not.
struct CodesetCase {
  const char* name;
  testing_support::Environment environment;  // on top of LC_ALL, LC_CTYPE and LANG unset
  const Locale* locale;                      // the locale that must be installed, or nullptr
  const char* codeset;                       // what the texts arrive in
};

void PrintTo(const CodesetCase& c, std::ostream* out) { *out << c.name; }

const CodesetCase codeset_cases[] = {
    {"no_locale_variable", {}, nullptr, "UTF-8"},
    {"lang_c", {"LANG=C"}, nullptr, "UTF-8"},
    {"lang_posix", {"LANG=POSIX"}, nullptr, "UTF-8"},
    {"locale_not_installed", {"LANG=xx_XX.UTF-8"}, nullptr, "UTF-8"},
    {"latin_1", {"LANG=de_DE.ISO-8859-1"}, &testing_support::german_latin_1, "UTF-8"},
    {"english_utf8", {"LANG=en_US.UTF-8"}, &testing_support::english_utf8, "UTF-8"},
    {"koi8_r", {"LC_ALL=ru_RU.KOI8-R"}, &testing_support::russian_koi8_r, "KOI8-R"},
    {"iso_8859_5",
     {"LC_CTYPE=ru_RU.ISO-8859-5"},
     &testing_support::russian_iso_8859_5,
     "ISO-8859-5"},
    {"cp866", {"LANG=ru_RU.CP866"}, &testing_support::russian_cp866, "CP866"},
    {"cp1251", {"LANG=ru_RU.CP1251"}, &testing_support::russian_cp1251, "CP1251"},
};

class ScreenCodeset : public TerminalTest, public ::testing::WithParamInterface<CodesetCase> {};

TEST_P(ScreenCodeset, ShowsTheTextsInIt) {
  const CodesetCase& c = GetParam();
  if (c.locale != nullptr) {
    ASSERT_TRUE(is_ready(*c.locale));
  }
  ASSERT_FALSE(is_ready({"xx_XX.UTF-8", "UTF-8"})) << "xx_XX.UTF-8 stands for no locale at all";
  testing_support::Launch launch{{QUADRATIC_PROGRAM}, {"LC_ALL", "LC_CTYPE", "LANG"}};
  launch.environment.insert(launch.environment.end(), c.environment.begin(), c.environment.end());
  Terminal terminal(launch, before);
  const auto in_codeset = [&](const std::string& utf8) {
    return testing_support::convert_codeset(utf8, "UTF-8", c.codeset);
  };
  ASSERT_TRUE(pause_is_waiting(terminal, in_codeset(pause_prompt)));
  EXPECT_EQ(terminal.screen(), in_codeset(banner + pause_prompt));
  terminal.type("x");
  ASSERT_TRUE(arrives(terminal, in_codeset(menu)));
  terminal.type("0\r");
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

INSTANTIATE_TEST_SUITE_P(Locales, ScreenCodeset, ::testing::ValuesIn(codeset_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// A signal the program was started ignoring, as nohup leaves SIGHUP, does not end the pause.
TEST_F(TerminalTest, SignalIgnoredFromTheStartStaysIgnoredAtThePause) {
  testing_support::Launch launch{{QUADRATIC_PROGRAM}, {utf8_locale}};
  launch.ignored_signals = {SIGUSR1, SIGHUP};
  Terminal terminal(launch, before);
  ASSERT_TRUE(pause_is_waiting(terminal));
  terminal.send_signal(SIGUSR1);
  terminal.send_signal(SIGHUP);
  EXPECT_TRUE(terminal.stays_quiet(300ms));
  EXPECT_FALSE(terminal.program_ended());
  EXPECT_TRUE(pause_waits(terminal.settings())) << describe(terminal.settings());
  terminal.type("x");
  ASSERT_TRUE(arrives(terminal, menu));
  terminal.type("0\r");
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

// Typed ahead or pasted at the pause, the lines after the first key are the next readings': the
// menu choice and the coefficients. They were typed while the echo was off, so they never show.
TEST_F(TerminalTest, PauseLeavesWhatFollowsTheKeyForTheReadings) {
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale}, before);
  ASSERT_TRUE(pause_is_waiting(terminal));
  terminal.type("k2\r1 -3 2\r");
  ASSERT_TRUE(arrives(terminal, "a= b= c= \r\nD= 1\r\n"));
  ASSERT_TRUE(arrives(terminal, "Ответ:  x1= 2\r\n        x2= 1\r\n\r\n\r\n" + pause_prompt));
  EXPECT_EQ(terminal.screen().find("k2"), std::string::npos) << "typed ahead text was echoed";
  terminal.type(interrupt_key);
  EXPECT_EQ(terminal.wait_for_exit().signal, SIGINT);
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

// With the input from a file nobody can press a key, so the pause does not wait and the clearing
// erases nothing: every answer stays on the screen.
TEST_F(TerminalTest, InputFromAFileKeepsEveryAnswerOnTheScreen) {
  testing_support::TemporaryFile input;
  std::ofstream(input.path) << "1\n1 -3 2\n1 2 1\n";
  testing_support::Launch launch{{QUADRATIC_PROGRAM}, {utf8_locale}};
  launch.input = testing_support::Stream::file(input.path, O_RDONLY);
  Terminal terminal(launch, before);
  const auto ending = terminal.wait_for_exit();
  EXPECT_EQ(ending.exit_status, 0);
  const std::string& screen = terminal.screen();
  EXPECT_EQ(screen.find("\x1b["), std::string::npos) << ::testing::PrintToString(screen);
  for (const std::string answer : {"Ответ: 1x= 2\r\n", "       2x= 1\r\n", "Ответ: x= -1\r\n"}) {
    EXPECT_NE(screen.find(answer), std::string::npos) << answer;
  }
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

// A prompt that cannot be written while the pause has the terminal in single-key mode (a file
// that may grow no further, with SIGXFSZ ignored, as on a full disk) ends the program with
// status 1, and the terminal has its settings back.
TEST_F(TerminalTest, PromptThatCannotBeWrittenLeavesTheTerminalAsItWas) {
  testing_support::TemporaryFile output;
  const std::string banner_bytes = testing_support::utf8_to_cp1251(replaced(banner, "\r\n", "\n"));
  testing_support::Launch launch{{QUADRATIC_PROGRAM}, {utf8_locale}};
  launch.output = testing_support::Stream::file(output.path, O_WRONLY | O_APPEND);
  launch.file_size_limit = banner_bytes.size() + 10;
  launch.ignored_signals = {SIGXFSZ};
  Terminal terminal(launch, before);
  const auto ending = terminal.wait_for_exit();
  EXPECT_EQ(ending.exit_status, 1);
  EXPECT_EQ(terminal.screen(),
            "quadratic: не удалось записать стандартный вывод: File too large\r\n");
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

// A terminal another program left non-blocking still makes the pause and the readings wait.
TEST_F(TerminalTest, NonBlockingTerminalStillWaitsForTyping) {
  testing_support::Launch launch{{QUADRATIC_PROGRAM}, {utf8_locale}};
  // The terminal's three streams share one open file.
  launch.input.nonblocking = true;
  Terminal terminal(launch, before);
  ASSERT_TRUE(pause_is_waiting(terminal));
  EXPECT_TRUE(terminal.stays_quiet(300ms));
  terminal.type("x");
  ASSERT_TRUE(arrives(terminal, menu));
  EXPECT_TRUE(terminal.stays_quiet(300ms));
  EXPECT_FALSE(terminal.program_ended());
  terminal.type("1\r");
  ASSERT_TRUE(arrives(terminal, "a= "));
  terminal.type("1 -3 2\r");
  ASSERT_TRUE(arrives(terminal, answer_of_1_m3_2 + "\r\n\r\n" + pause_prompt));
  terminal.type("x");
  ASSERT_TRUE(arrives(terminal, "a= "));
  terminal.type(end_of_input_key);
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
}

// A resize breaks the wait of a non-blocking terminal's reading without ending it: the reading
// sleeps on until the line comes, and takes it. A wait that went on polling after the signal
// would never read the line, and would spin the processor meanwhile.
TEST_F(TerminalTest, NonBlockingTerminalWaitsOnAfterAResize) {
  testing_support::Launch launch{{QUADRATIC_PROGRAM}, {utf8_locale}};
  launch.input.nonblocking = true;
  Terminal terminal(launch, before);
  ASSERT_TRUE(pause_is_waiting(terminal));
  terminal.type("x");
  ASSERT_TRUE(arrives(terminal, menu));
  terminal.resize(30, 100);
  EXPECT_TRUE(terminal.stays_quiet(300ms));
  terminal.type("1\r");
  ASSERT_TRUE(arrives(terminal, "a= "));
  terminal.resize(24, 80);
  EXPECT_TRUE(terminal.stays_quiet(300ms));
  terminal.type("1 -3 2\r");
  ASSERT_TRUE(arrives(terminal, answer_of_1_m3_2 + "\r\n\r\n" + pause_prompt));
  terminal.type("x");
  ASSERT_TRUE(arrives(terminal, "a= "));
  EXPECT_TRUE(terminal.stays_quiet(1s));
  terminal.type(end_of_input_key);
  const auto ending = terminal.wait_for_exit();
  EXPECT_EQ(ending.exit_status, 0);
  EXPECT_LT(ending.cpu_seconds, 1.0) << "the program kept the processor busy while it waited";
}

// A terminal that hangs up under a program that ignores SIGHUP, with its output kept in a file
// as nohup keeps it, ends the input as Ctrl+D does.
TEST_F(TerminalTest, HangUpEndsTheInput) {
  testing_support::TemporaryFile output;
  testing_support::Launch launch{{QUADRATIC_PROGRAM}, {utf8_locale}};
  launch.output = testing_support::Stream::file(output.path, O_WRONLY | O_APPEND);
  launch.ignored_signals = {SIGHUP};
  Terminal terminal(launch, before);
  ASSERT_TRUE(terminal.wait_for_settings(pause_waits));
  terminal.hang_up();
  const auto ending = terminal.wait_for_exit();
  EXPECT_TRUE(ending.ended);
  EXPECT_EQ(ending.exit_status, 0);
}

// Job control, as people meet it: the program started from an interactive dash or bash on the
// terminal, stopped at the pause with Ctrl+Z, then brought back with fg or killed with kill %1.
struct Shell {
  const char* name;
  std::vector<std::string> command;
  // dash leaves the terminal's settings to its jobs, so a stopped job's settings stay on show;
  // bash puts back its own (and changes them at its prompt for line editing).
  bool shows_settings_of_stopped_jobs;
  // Ends the stopped job 1 as `kill %1` does in bash: SIGTERM, then SIGCONT so that it can act on
  // it; dash's kill sends only the signal it is given.
  const char* kill_stopped_job;
};

void PrintTo(const Shell& shell, std::ostream* out) { *out << shell.name; }

const Shell shells[] = {
    {"dash", {"/bin/dash", "-i"}, true, "kill %1; kill -CONT %1"},
    {"bash", {"/bin/bash", "--norc", "--noprofile", "-i"}, false, "kill %1"},
};

const char shell_prompt[] = "ready$ ";

class JobControl : public TerminalTest, public ::testing::WithParamInterface<Shell> {
 protected:
  JobControl()
      : terminal_(testing_support::Launch(GetParam().command,
                                          {utf8_locale, std::string("PS1=") + shell_prompt, "ENV",
                                           "HISTFILE=/dev/null", "TERM=dumb"}),
                  before) {}

  // The shell starts the program itself, which an emulated build's program cannot be.
  void SetUp() override {
    if (testing_support::programs_emulated) {
      GTEST_SKIP() << testing_support::started_without_the_emulator;
    }
  }

  // Starts the program from the shell and waits for its first pause.
  ::testing::AssertionResult start_program_to_the_pause() {
    const auto prompt = arrives(terminal_, shell_prompt);
    if (!prompt) {
      return prompt;
    }
    at_shell_prompt_ = terminal_.settings();
    terminal_.type(std::string(QUADRATIC_PROGRAM) + "\r");
    return pause_is_waiting(terminal_);
  }

  // Ctrl+Z at the pause: the shell reports the stopped job and prompts again.
  ::testing::AssertionResult stop_at_the_pause() {
    terminal_.type(testing_support::stop_key);
    const auto prompt = arrives(terminal_, shell_prompt);
    if (prompt && GetParam().shows_settings_of_stopped_jobs &&
        describe(terminal_.settings()) != describe(at_shell_prompt_)) {
      return ::testing::AssertionFailure()
             << "the stopped program left the terminal changed: " << describe(terminal_.settings())
             << " instead of " << describe(at_shell_prompt_);
    }
    return prompt;
  }

  // The shell learns of a job's end only in its own time: it is asked with `jobs`, again each
  // time its prompt is back, until what arrived tells of `report`. bash's `jobs` alone may go
  // on calling a job Stopped that has ended and waits to be reaped: bash reaps it when it next
  // waits for a command it started, hence /bin/true first.
  ::testing::AssertionResult ask_jobs_until_reported(const std::string& report) {
    const auto deadline = std::chrono::steady_clock::now() + testing_support::arrival_deadline;
    const auto prompts = [](std::string_view text) {
      std::size_t count = 0;
      for (auto at = text.find(shell_prompt); at != std::string_view::npos;
           at = text.find(shell_prompt, at + 1)) {
        ++count;
      }
      return count;
    };
    for (std::size_t asked = prompts(terminal_.unmatched()) + 1;; ++asked) {
      terminal_.type("/bin/true; jobs\r");
      if (!terminal_.wait_for_unmatched(
              [&](std::string_view text) { return prompts(text) >= asked; })) {
        return ::testing::AssertionFailure() << "the shell's prompt did not come back after jobs: "
                                             << testing_support::last_part(terminal_.unmatched());
      }
      if (terminal_.unmatched().find(report) != std::string::npos) {
        return ::testing::AssertionSuccess();
      }
      if (std::chrono::steady_clock::now() > deadline) {
        return ::testing::AssertionFailure() << "jobs never reported " << report << ": "
                                             << testing_support::last_part(terminal_.unmatched());
      }
    }
  }

  // Whether the pause shows its prompt again after fg: after Ctrl+Z the shell's lines stand
  // between it and the first.
  enum class Prompt { again, shown_before };

  // fg, then one key at the pause, without Enter, and the menu's 0: back at the shell's prompt.
  ::testing::AssertionResult bring_to_the_foreground_and_close(Prompt prompt) {
    terminal_.type("fg\r");
    if (prompt == Prompt::again) {
      auto shown = arrives(terminal_, pause_prompt);
      if (!shown) {
        return shown << "; after fg the pause shows its prompt again";
      }
    }
    if (!terminal_.wait_for_settings(pause_waits)) {
      return ::testing::AssertionFailure()
             << "after fg the pause waits in the terminal's usual modes: "
             << describe(terminal_.settings());
    }
    terminal_.type("x");
    ::testing::AssertionResult menu_shown = arrives(terminal_, menu);
    if (!menu_shown) {
      return menu_shown << "; one key, without Enter, ends the pause";
    }
    terminal_.type("0\r");
    return arrives(terminal_, shell_prompt);
  }

  Terminal terminal_;
  termios at_shell_prompt_ = {};
};

TEST_P(JobControl, CtrlZAtThePauseThenFgTakesOneKey) {
  ASSERT_TRUE(start_program_to_the_pause());
  ASSERT_TRUE(stop_at_the_pause());
  ASSERT_TRUE(bring_to_the_foreground_and_close(Prompt::again));
  if (GetParam().shows_settings_of_stopped_jobs) {
    EXPECT_EQ(describe(terminal_.settings()), describe(at_shell_prompt_));
  }
  terminal_.type("exit\r");
  EXPECT_EQ(terminal_.wait_for_exit().exit_status, 0);
}

// kill sends SIGTERM and, to a stopped job, SIGCONT: the job, continued in the background, must
// end rather than stop again for touching the terminal's settings from there.
TEST_P(JobControl, StoppedAtThePauseThenKilledEnds) {
  ASSERT_TRUE(start_program_to_the_pause());
  ASSERT_TRUE(stop_at_the_pause());
  terminal_.type(std::string(GetParam().kill_stopped_job) + "\r");
  ASSERT_TRUE(ask_jobs_until_reported("Terminated"));
  ASSERT_TRUE(arrives(terminal_, "Terminated"));
  ASSERT_TRUE(arrives(terminal_, shell_prompt));
  terminal_.type("exit\r");
  EXPECT_EQ(terminal_.wait_for_exit().exit_status, 0);
}

// Started in the background, the program stops when its pause first reads the terminal; once fg
// brings it to the foreground, the pause takes one key as it does for a job started there.
TEST_P(JobControl, StartedInTheBackgroundThenFgTakesOneKey) {
  ASSERT_TRUE(arrives(terminal_, shell_prompt));
  terminal_.type(std::string(QUADRATIC_PROGRAM) + " &\r");
  ASSERT_TRUE(arrives(terminal_, pause_prompt));
  ASSERT_TRUE(bring_to_the_foreground_and_close(Prompt::shown_before));
  terminal_.type("exit\r");
  EXPECT_EQ(terminal_.wait_for_exit().exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(Shells, JobControl, ::testing::ValuesIn(shells),
                         [](const auto& test) { return std::string(test.param.name); });

// With the output going to a file, the keyboard still sends UTF-8: a Cyrillic letter pressed at
// the pause is taken whole, so the menu reads the choice typed after it rather than half a
// letter, which would read as 0 and close the program.
TEST_F(TerminalTest, KeyAtThePauseIsTakenWholeWhenTheOutputIsAFile) {
  testing_support::TemporaryFile output;
  testing_support::Launch launch{{QUADRATIC_PROGRAM}, {utf8_locale}};
  launch.output = testing_support::Stream::file(output.path, O_WRONLY | O_APPEND);
  Terminal terminal(launch, before);
  ASSERT_TRUE(terminal.wait_for_settings(pause_waits));
  terminal.type("\xd0\xb6");
  ASSERT_TRUE(terminal.wait_for_settings(
      [&](const termios& settings) { return describe(settings) == describe(before); }));
  terminal.type("1\r");
  ASSERT_TRUE(arrives(terminal, "1\r\n")) << "the echo of the typed choice";
  EXPECT_TRUE(terminal.stays_quiet(500ms));
  EXPECT_FALSE(terminal.program_ended()) << "the menu read what was left of the key";
  terminal.type(end_of_input_key);
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
  std::ifstream written(output.path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(written)), {});
  EXPECT_NE(
      text.find(testing_support::utf8_to_cp1251(replaced(answer_only_title, "\r\n", "\n") + "a= ")),
      std::string::npos);
}
