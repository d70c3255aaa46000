// The readings on a terminal whose kind terminfo knows (TERM=xterm): the line editor takes the
// line, with the keys of a shell's line editor and the lines typed earlier in this run, and
// the terminal gets its settings back however the program ends. Where TERM names a terminal that
// cannot move its cursor, or libedit cannot be set up, the readings take the terminal's own line;
// without libedit's history the line is still edited. The clearing writes what the terminal's
// kind has for it, and a clearing that cannot be written ends the program.
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "emulation.h"
#include "fault_injection.h"
#include "process.h"
#include "terminal.h"
#include "terminal_assertions.h"

namespace {

using testing_support::answer_of_1_m3_2;
using testing_support::arrives;
using testing_support::canonical_with_echo;
using testing_support::describe;
using testing_support::end_of_input_key;
using testing_support::Launch;
using testing_support::left;
using testing_support::menu_end;
using testing_support::pause_is_waiting;
using testing_support::pause_prompt;
using testing_support::reaches;
using testing_support::ready_for_keys_after;
using testing_support::repeated;
using testing_support::starting_settings;
using testing_support::takes_single_keys;
using testing_support::Terminal;
using testing_support::utf8_locale;
using testing_support::with_faults;
using testing_support::xterm;

// The first child of process `parent`, as the system lists it; 0 when it has none.
pid_t child_of(pid_t parent) {
  const std::string id = std::to_string(parent);
  std::ifstream children("/proc/" + id + "/task/" + id + "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

class EditorTest : public ::testing::Test {
 protected:
  // Past the banner's pause and the menu, at the first "a= " of the answer-only mode.
  static ::testing::AssertionResult start_answer_only(Terminal& terminal) {
    return testing_support::at_first_coefficient(terminal, takes_single_keys);
  }

  // After an answer: one key at the pause, and the next cycle's "a= ".
  static ::testing::AssertionResult next_cycle(Terminal& terminal) {
    return testing_support::at_next_coefficient(terminal, takes_single_keys);
  }

  // Ctrl+D at an empty "a= ": the program ends with status 0, the terminal as it was.
  void end_the_input(Terminal& terminal) {
    terminal.type(end_of_input_key);
    const auto ending = terminal.wait_for_exit();
    EXPECT_TRUE(ending.ended);
    EXPECT_EQ(ending.exit_status, 0);
    EXPECT_EQ(describe(terminal.settings()), describe(before));
  }

  // An interactive dash, with its prompt, which has no startup file and no history file.
  static constexpr char shell_prompt[] = "ready$ ";
  static Launch interactive_dash() {
    return Launch({"/bin/dash", "-i"}, {utf8_locale, xterm, std::string("PS1=") + shell_prompt,
                                        "ENV", "HISTFILE=/dev/null"});
  }

  const termios before = starting_settings();
};

// Each line of keys edits what is typed into 1 -3 2, whose answer shows that the readings got
// exactly that; the prompts of the other two readings follow on the next line, as on a pipe. A
// byte that is no character of the screen's codeset is dropped.
struct Edit {
  const char* name;
  std::string keys;  // typed at "a= ", before Enter
};

void PrintTo(const Edit& edit, std::ostream* out) { *out << edit.name; }

const Edit edits[] = {
    {"left_arrows", "1 3 2" + repeated(left, 3) + "-"},
    {"ctrl_a_then_typing",
     "-3 2\x01"
     "1 "},
    {"home", "-3 2\x1bOH1 "},
    {"home_as_putty_sends_it", "-3 2\x1b[1~1 "},
    {"ctrl_e", "1 -3\x01\x05 2"},
    {"end", "1 -3\x01\x1bOF 2"},
    {"right_arrow", "1 3 2\x01\x1b[C\x1b[C-"},
    {"backspace", "1 -3 27\x7f"},
    {"delete", "1 -3 92" + repeated(left, 2) + "\x1b[3~"},
    {"ctrl_d_inside_the_line", "1 -3 92" + repeated(left, 2) + "\x04"},
    {"ctrl_u",
     "5 5\x15"
     "1 -3 2"},
    {"ctrl_u_keeps_what_follows", "7 1 -3 2" + repeated(left, 6) + "\x15"},
    {"ctrl_w",
     "1 -3 77\x17"
     "2"},
    {"ctrl_k", "1 -3 2 9 9" + repeated(left, 4) + "\x0b"},
    {"byte_that_is_no_utf8_character", "1\xff -3 2"},
};

class EditedLine : public EditorTest, public ::testing::WithParamInterface<Edit> {};

TEST_P(EditedLine, IsWhatTheReadingsGet) {
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, before);
  ASSERT_TRUE(start_answer_only(terminal));
  terminal.type(GetParam().keys + "\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\nD= 1\r\n" + answer_of_1_m3_2));
  ASSERT_TRUE(next_cycle(terminal));
  end_the_input(terminal);
}

INSTANTIATE_TEST_SUITE_P(Keys, EditedLine, ::testing::ValuesIn(edits),
                         [](const auto& test) { return std::string(test.param.name); });

// Up goes back through the lines typed earlier, the latest first; Down comes forward again.
TEST_F(EditorTest, UpAndDownRecallEarlierLines) {
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, before);
  ASSERT_TRUE(start_answer_only(terminal));
  terminal.type("1 -3 2\r");
  ASSERT_TRUE(arrives(terminal, answer_of_1_m3_2));
  ASSERT_TRUE(next_cycle(terminal));
  terminal.type("1 2 1\r");
  ASSERT_TRUE(arrives(terminal, "Ответ: x= -1\r\n"));

  ASSERT_TRUE(next_cycle(terminal));
  terminal.type("\x1b[A\x1b[A\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\nD= 1\r\n" + answer_of_1_m3_2));
  ASSERT_TRUE(next_cycle(terminal));
  terminal.type("\x1b[A\x1b[A\x1b[A\x1b[B\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\nD= 0\r\nОтвет: x= -1\r\n"));
  ASSERT_TRUE(next_cycle(terminal));
  end_the_input(terminal);
}

// The history keeps the last 100 lines: after 101, Up goes back to the second and no further.
TEST_F(EditorTest, UpStopsAtTheOldestOfTheHundredLinesKept) {
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, before);
  ASSERT_TRUE(start_answer_only(terminal));
  // Each line with the key for the pause after its answer; the last 99 alternate, as the history
  // keeps no line equal to the one before it.
  std::string lines = "1 -3 2\rx1 0 -1\rx";
  for (int i = 0; i < 99; ++i) {
    lines += i % 2 == 0 ? "1 2 1\rx" : "1 2  1\rx";
  }
  terminal.type(lines);
  for (int answered = 0; answered < 101; ++answered) {
    ASSERT_TRUE(arrives(terminal, "Ответ: ")) << answered << " answers so far";
  }
  ASSERT_TRUE(ready_for_keys_after(terminal, "a= "));
  terminal.type(repeated("\x1b[A", 101) + "\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\nD= 4\r\nОтвет: 1x= 1\r\n"));
  ASSERT_TRUE(next_cycle(terminal));
  end_the_input(terminal);
}

// A Cyrillic letter typed where a number is due reaches the readings, which fail on it as they
// do on a pipe, also under the C locale, whose own codeset has no such letter and whose screen
// is UTF-8.
struct LocaleCase {
  const char* name;
  const char* locale;   // the value of LC_ALL
  const char* codeset;  // of the screen and the keyboard
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }

const LocaleCase locale_cases[] = {
    {"c_utf8", "C.UTF-8", "UTF-8"},
    {"c", "C", "UTF-8"},
    {"latin_1", "de_DE.ISO-8859-1", "UTF-8"},
    {"koi8_r", "ru_RU.KOI8-R", "KOI8-R"},
};

class CyrillicKey : public EditorTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(CyrillicKey, ReachesTheReadings) {
  const LocaleCase& c = GetParam();
  const auto in_codeset = [&](const std::string& utf8) {
    return testing_support::convert_codeset(utf8, "UTF-8", c.codeset);
  };
  Terminal terminal(QUADRATIC_PROGRAM, {std::string("LC_ALL=") + c.locale, xterm}, before);
  ASSERT_TRUE(ready_for_keys_after(terminal, in_codeset(pause_prompt)));
  terminal.type("x");
  ASSERT_TRUE(ready_for_keys_after(terminal, in_codeset(menu_end)));
  terminal.type("1\r");
  ASSERT_TRUE(ready_for_keys_after(terminal, "a= "));
  terminal.type(in_codeset("ж1 -3 2"));
  ASSERT_TRUE(arrives(terminal, in_codeset("ж1 -3 2"))) << "the letter as the screen shows it";
  terminal.type("\r");
  ASSERT_TRUE(arrives(terminal, in_codeset("\r\nERORR a не может быть равно 0\r\n")));
  ASSERT_TRUE(ready_for_keys_after(terminal, in_codeset(pause_prompt)));
  terminal.type("x");
  ASSERT_TRUE(ready_for_keys_after(terminal, "a= "));
  end_the_input(terminal);
}

INSTANTIATE_TEST_SUITE_P(Locales, CyrillicKey, ::testing::ValuesIn(locale_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// A character of four bytes is drawn once its last byte has come, before any key after it.
TEST_F(EditorTest, CharacterOfFourBytesIsDrawnAtOnce) {
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, before);
  ASSERT_TRUE(start_answer_only(terminal));
  terminal.type("\xf0\x9f\x98\x80");  // U+1F600
  ASSERT_TRUE(arrives(terminal, "\xf0\x9f\x98\x80"));
  terminal.type("\x15");  // Ctrl+U: the line is empty again
  end_the_input(terminal);
}

// Ctrl+D on an empty line ends the input, after a line end, with nothing else on the screen.
TEST_F(EditorTest, CtrlDAtAnEmptyLineEndsWithStatusZero) {
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, before);
  ASSERT_TRUE(start_answer_only(terminal));
  end_the_input(terminal);
  EXPECT_EQ(terminal.unmatched(), "\r\n");
}

// A signal at a half-typed line: in terminal_test.cpp's table of signals.

// A signal the program was started ignoring, as nohup leaves SIGHUP, or blocking, stays so at a
// half-typed line, which is still there to be finished: the wait for a key lets through no
// signal that the program was started blocking.
struct SignalsLeftAlone {
  const char* name;
  bool ignored;  // or else blocked
};

void PrintTo(const SignalsLeftAlone& c, std::ostream* out) { *out << c.name; }

class SignalFromTheStart : public EditorTest,
                           public ::testing::WithParamInterface<SignalsLeftAlone> {};

TEST_P(SignalFromTheStart, KeepsTheHalfTypedLine) {
  Launch launch{{QUADRATIC_PROGRAM}, {utf8_locale, xterm}};
  (GetParam().ignored ? launch.ignored_signals : launch.blocked_signals) = {SIGHUP, SIGUSR1};
  Terminal terminal(launch, before);
  ASSERT_TRUE(start_answer_only(terminal));
  terminal.type("1 -3");
  ASSERT_TRUE(arrives(terminal, "1 -3"));
  terminal.send_signal(SIGHUP);
  terminal.send_signal(SIGUSR1);
  EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(300)));
  terminal.type(" 2\r");
  ASSERT_TRUE(arrives(terminal, " 2\r\nb= c= \r\nD= 1\r\n" + answer_of_1_m3_2));
  ASSERT_TRUE(next_cycle(terminal));
  end_the_input(terminal);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalFromTheStart,
                         ::testing::Values(SignalsLeftAlone{"ignored", true},
                                           SignalsLeftAlone{"blocked", false}),
                         [](const auto& test) { return std::string(test.param.name); });

// The program that a shell without job control started, in the shell's own process group: a
// signal sent to the program alone at a half-typed line ends the program and reaches no other
// process, so the shell goes on to show the status; the terminal is left as it was.
TEST_F(EditorTest, SignalToTheProgramAloneLeavesItsShellRunning) {
  if (testing_support::programs_emulated) {
    GTEST_SKIP() << testing_support::started_without_the_emulator;
  }
  const std::string command = "'" + std::string(QUADRATIC_PROGRAM) + "'; echo \"after $?\"";
  Terminal terminal(Launch({"/bin/sh", "-c", command}, {utf8_locale, xterm}), before);
  ASSERT_TRUE(start_answer_only(terminal));
  terminal.type("1 -3");
  ASSERT_TRUE(arrives(terminal, "1 -3"));
  const pid_t program = child_of(terminal.pid());
  ASSERT_GT(program, 0) << "no child of the shell";
  ASSERT_EQ(kill(program, SIGTERM), 0);
  EXPECT_TRUE(arrives(terminal, "after 143\r\n"));
  const auto ending = terminal.wait_for_exit();
  EXPECT_EQ(ending.signal, 0);
  EXPECT_EQ(ending.exit_status, 0);
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

// A resize at a half-typed line draws the prompt and the line again at once, and the line is
// still there to be finished.
TEST_F(EditorTest, ResizeDrawsTheHalfTypedLineAgain) {
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, before);
  ASSERT_TRUE(start_answer_only(terminal));
  terminal.type("1 -3");
  ASSERT_TRUE(arrives(terminal, "1 -3"));
  terminal.resize(30, 100);
  ASSERT_TRUE(arrives(terminal, "a= 1 -3"));
  terminal.type(" 2\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\nD= 1\r\n" + answer_of_1_m3_2));
  ASSERT_TRUE(next_cycle(terminal));
  end_the_input(terminal);
}

// Ctrl+Z at a half-typed line under an interactive dash, which leaves the terminal's settings to
// its jobs: while the program is stopped the shell has a canonical terminal with echo, and after
// fg the half-typed line is back to be finished. Keys typed ahead for the shell with the last
// line are still there for it once the program has ended.
TEST_F(EditorTest, CtrlZThenFgKeepsTheHalfTypedLine) {
  if (testing_support::programs_emulated) {
    GTEST_SKIP() << testing_support::started_without_the_emulator;
  }
  Terminal terminal(interactive_dash(), before);
  ASSERT_TRUE(arrives(terminal, shell_prompt));
  const termios at_shell_prompt = terminal.settings();
  terminal.type(std::string(QUADRATIC_PROGRAM) + "\r");
  ASSERT_TRUE(start_answer_only(terminal));
  terminal.type("1 -3");
  ASSERT_TRUE(arrives(terminal, "1 -3"));

  terminal.type("\x1a");  // Ctrl+Z
  ASSERT_TRUE(arrives(terminal, shell_prompt));
  EXPECT_TRUE(canonical_with_echo(terminal.settings())) << describe(terminal.settings());
  EXPECT_EQ(describe(terminal.settings()), describe(at_shell_prompt));

  terminal.type("fg\r");
  ASSERT_TRUE(ready_for_keys_after(terminal, "a= 1 -3"));
  terminal.type(" 2\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\nD= 1\r\n" + answer_of_1_m3_2));
  ASSERT_TRUE(next_cycle(terminal));
  terminal.type(std::string(end_of_input_key) + "echo typed ahead\r");
  ASSERT_TRUE(arrives(terminal, "typed ahead\r\n" + std::string(shell_prompt)));
  EXPECT_EQ(describe(terminal.settings()), describe(at_shell_prompt));
  terminal.type("exit\r");
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
}

// The keys typed after the program's last line, in one burst with the keys that end it, stay in
// the terminal for the shell under which it runs: the program reads no byte past that line.
struct LastLine {
  const char* name;
  const char* arguments;  // after the program's name
  const char* last_prompt;
  bool past_the_menu;  // whether the last line is read past the menu, in the answer-only mode
  const char* ending;  // the keys that end the program there
};

void PrintTo(const LastLine& c, std::ostream* out) { *out << c.name; }

const LastLine last_lines[] = {
    {"zero_at_the_menu", "", "Ответ с решением\r\n", false, "0\r"},
    {"ctrl_d_in_the_answer_only_mode", "", "a= ", true, "\x04"},
    {"exit_word_in_the_notebook", " --notebook", "уравнение или a = ", false, "выход\r"},
    {"ctrl_d_in_the_notebook", " --notebook", "уравнение или a = ", false, "\x04"},
};

class KeysAfterTheLastLine : public EditorTest, public ::testing::WithParamInterface<LastLine> {};

TEST_P(KeysAfterTheLastLine, StayForTheShell) {
  if (testing_support::programs_emulated) {
    GTEST_SKIP() << testing_support::started_without_the_emulator;
  }
  const LastLine& c = GetParam();
  Terminal terminal(interactive_dash(), before);
  ASSERT_TRUE(arrives(terminal, shell_prompt));
  terminal.type(std::string(QUADRATIC_PROGRAM) + c.arguments + "\r");
  if (c.past_the_menu) {
    ASSERT_TRUE(start_answer_only(terminal));
  } else {
    if (std::string_view(c.arguments).empty()) {
      ASSERT_TRUE(pause_is_waiting(terminal));
      terminal.type("x");
    }
    ASSERT_TRUE(ready_for_keys_after(terminal, c.last_prompt));
  }
  terminal.type(std::string(c.ending) + "echo typed ahead\r");
  ASSERT_TRUE(arrives(terminal, "typed ahead\r\n" + std::string(shell_prompt)));
  EXPECT_EQ(describe(terminal.settings()), describe(before));
  terminal.type("exit\r");
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, KeysAfterTheLastLine, ::testing::ValuesIn(last_lines),
                         [](const auto& test) { return std::string(test.param.name); });

// The clearing writes what the terminal's kind has for it: its clear and, where it has one, its
// E3 for the scrollback, as terminfo gives them to tput; nothing of an escape sequence where
// the kind has no clear; the ANSI sequence where TERM names no kind there is.
struct ClearingCase {
  const char* name;
  const char* term;
  bool from_terminfo;
  std::string clearing;  // unless it is from terminfo
};

void PrintTo(const ClearingCase& c, std::ostream* out) { *out << c.name; }

const ClearingCase clearing_cases[] = {
    {"xterm", "xterm", true, ""},
    {"xterm_256color", "xterm-256color", true, ""},
    {"screen", "screen", true, ""},
    {"linux", "linux", true, ""},
    {"dumb", "dumb", false, "\r\n"},
    {"no_such_kind", "no-such-terminal-kind", false, "\x1b[H\x1b[2J\x1b[3J"},
};

// What tput writes for the capability, or nothing when the kind has none; its option -x keeps
// the clear capability alone, without the E3 that tput adds of itself.
std::string capability(const char* term, const std::string& option, const char* name) {
  std::vector<std::string> command = {"/usr/bin/tput", "-T", term, name};
  if (!option.empty()) {
    command.insert(command.begin() + 1, option);
  }
  const auto tput = testing_support::run_with_input(command, "");
  return tput.exit_status == 0 ? tput.output : "";
}

class Clearing : public EditorTest, public ::testing::WithParamInterface<ClearingCase> {};

TEST_P(Clearing, IsWhatTheTerminalsKindHas) {
  const ClearingCase& c = GetParam();
  std::string clearing = c.clearing;
  if (c.from_terminfo) {
    clearing = capability(c.term, "-x", "clear");
    ASSERT_FALSE(clearing.empty()) << "terminfo has no entry for " << c.term;
    clearing += capability(c.term, "", "E3");
  }
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, std::string("TERM=") + c.term}, before);
  ASSERT_TRUE(ready_for_keys_after(terminal, pause_prompt));
  terminal.type("x");
  ASSERT_TRUE(arrives(terminal, "\r\n" + clearing + "Выберите режим\r\n"));
  terminal.type("0\r");
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Clearing, ::testing::ValuesIn(clearing_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// A terminal kind without cup that moves the cursor only left (cub1) or only right (cuf1) has no
// line edited on it: the readings take the terminal's own line. Its terminfo entry is made here.
class OneWayCursor : public EditorTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OneWayCursor, LeavesTheReadingsTheTerminalsOwnLine) {
  std::string folder = std::filesystem::temp_directory_path() / "quadratic-terminfo-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string source = folder + "/one-way.ti";
  std::ofstream(source) << "one-way|a cursor that moves one way,\n\tcr=\\r, " << GetParam()
                        << ",\n";
  const auto made = testing_support::run_with_input({"/usr/bin/tic", "-o", folder, source}, "");
  ASSERT_EQ(made.exit_status, 0) << "tic could not make the entry";
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, "TERM=one-way", "TERMINFO=" + folder}, before);
  ASSERT_TRUE(pause_is_waiting(terminal));
  terminal.type("x");
  ASSERT_TRUE(reaches(terminal, menu_end, canonical_with_echo));
  // A line editor would have taken the terminal into its own mode by now.
  EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(300)));
  EXPECT_EQ(describe(terminal.settings()), describe(before));
  terminal.type("0\r");
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OneWayCursor, ::testing::Values("cub1=^H", "cuf1=\\E[C"),
                         [](const auto& test) { return std::string(test.param).substr(0, 4); });

// libedit's el_init returning nothing at the first reading, the menu's: from there on the
// readings take the terminal's own line, with the settings the terminal had, also when the
// failed set-up had taken it out of them. The menu's choice is typed ahead at the pause, so no
// key meets the terminal while the set-up has it.
struct EditorSetUpFault {
  const char* name;
  const char* fault;  // the entry of fault_injection.h
};

void PrintTo(const EditorSetUpFault& c, std::ostream* out) { *out << c.name; }

const EditorSetUpFault editor_set_up_faults[] = {
    {"terminal_untouched", "FAULT_EL_INIT=fail"},
    {"terminal_left_in_own_mode", "FAULT_EL_INIT=fail_in_own_mode"},
};

class EditorNotSetUp : public EditorTest, public ::testing::WithParamInterface<EditorSetUpFault> {};

TEST_P(EditorNotSetUp, ReadingsTakeTheTerminalsOwnLine) {
  Terminal terminal(QUADRATIC_PROGRAM, with_faults({utf8_locale, xterm}, {GetParam().fault}),
                    before);
  ASSERT_TRUE(pause_is_waiting(terminal));
  terminal.type("x1\r");
  ASSERT_TRUE(reaches(terminal, "a= ", canonical_with_echo));
  terminal.type("1 -3 2\r");
  ASSERT_TRUE(arrives(terminal, "1 -3 2\r\nb= c= \r\nD= 1\r\n" + answer_of_1_m3_2));
  ASSERT_TRUE(testing_support::at_next_coefficient(terminal, canonical_with_echo));
  end_the_input(terminal);
}

INSTANTIATE_TEST_SUITE_P(Faults, EditorNotSetUp, ::testing::ValuesIn(editor_set_up_faults),
                         [](const auto& test) { return std::string(test.param.name); });

// The user's settings where libedit's modes differ from the editor's: its mode for editing turns
// the end-of-line characters off, which the editor's keeps, and the mode it leaves after a line
// turns on the echo of control characters as ^X, which the user had off. At each line the
// editor's mode is set over libedit's, with the user's setting in it, and after each line the
// terminal gets the user's settings back, whole: the pause and the next line start from them,
// and the terminal has them once the program has ended.
struct UsersSettings {
  const char* name;
  void (*change)(termios&);
  bool (*kept_while_editing)(const termios&);
};

void PrintTo(const UsersSettings& c, std::ostream* out) { *out << c.name; }

constexpr cc_t ctrl_x = 0x18;

const UsersSettings settings_libedit_changes[] = {
    {"end_of_line_character", [](termios& t) { t.c_cc[VEOL] = ctrl_x; },
     [](const termios& t) { return t.c_cc[VEOL] == ctrl_x; }},
    {"second_end_of_line_character", [](termios& t) { t.c_cc[VEOL2] = ctrl_x; },
     [](const termios& t) { return t.c_cc[VEOL2] == ctrl_x; }},
    {"no_echo_of_control_characters", [](termios& t) { t.c_lflag &= ~tcflag_t{ECHOCTL}; },
     [](const termios& t) { return (t.c_lflag & ECHOCTL) == 0; }},
};

class UsersSettingsLibeditChanges : public EditorTest,
                                    public ::testing::WithParamInterface<UsersSettings> {};

TEST_P(UsersSettingsLibeditChanges, HoldAtEachLineAndAfterIt) {
  const UsersSettings& c = GetParam();
  termios users = before;
  c.change(users);
  const auto editors_mode = [&](const termios& settings) {
    return takes_single_keys(settings) && c.kept_while_editing(settings);
  };
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, users);
  ASSERT_TRUE(testing_support::at_first_coefficient(terminal, editors_mode));
  for (int line = 0; line < 2; ++line) {
    terminal.type("1 -3 2\r");
    ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\nD= 1\r\n" + answer_of_1_m3_2));
    ASSERT_TRUE(testing_support::at_next_coefficient(terminal, editors_mode));
  }
  terminal.type(end_of_input_key);
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
  EXPECT_EQ(describe(terminal.settings()), describe(users));
}

INSTANTIATE_TEST_SUITE_P(Settings, UsersSettingsLibeditChanges,
                         ::testing::ValuesIn(settings_libedit_changes),
                         [](const auto& test) { return std::string(test.param.name); });

// A read of the keys that fails at an edited line, the menu's: no bytes, as at the end of the
// keys, or EIO, as a terminal that hung up answers, end the input quietly with status 0; any
// other error ends the program with status 1 and the system's reason.
struct FailedRead {
  const char* name;
  const char* error;  // FAULT_READ_ERRNO
  int exit_status;
  std::string ending;  // what arrives once the read has failed
};

void PrintTo(const FailedRead& c, std::ostream* out) { *out << c.name; }

const FailedRead failed_reads[] = {
    {"no_bytes", "0", 0, "\r\n"},
    {"io_error", "5", 0, "\r\n"},
    {"invalid_argument", "22", 1,
     "quadratic: не удалось прочитать стандартный ввод: Invalid argument\r\n"},
};

class ReadThatFails : public EditorTest, public ::testing::WithParamInterface<FailedRead> {};

TEST_P(ReadThatFails, EndsTheInputOrTheProgram) {
  const FailedRead& c = GetParam();
  // The pause's key is the first read, the first key at the menu the second.
  Terminal terminal(QUADRATIC_PROGRAM,
                    with_faults({utf8_locale, xterm}, {"FAULT_READ_NUMBER=2",
                                                       std::string("FAULT_READ_ERRNO=") + c.error}),
                    before);
  ASSERT_TRUE(pause_is_waiting(terminal));
  terminal.type("x");
  ASSERT_TRUE(ready_for_keys_after(terminal, menu_end));
  terminal.type("1");
  const auto ending = terminal.wait_for_exit();
  EXPECT_EQ(ending.exit_status, c.exit_status);
  EXPECT_EQ(terminal.unmatched(), c.ending);
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

INSTANTIATE_TEST_SUITE_P(Faults, ReadThatFails, ::testing::ValuesIn(failed_reads),
                         [](const auto& test) { return std::string(test.param.name); });

// libedit's history_init returning nothing: the lines are still edited, and Up, with no earlier
// line to go back to, brings none into the line.
TEST_F(EditorTest, WithoutItsHistoryTheEditorStillEditsTheLine) {
  Terminal terminal(QUADRATIC_PROGRAM,
                    with_faults({utf8_locale, xterm}, {"FAULT_HISTORY_INIT=fail"}), before);
  ASSERT_TRUE(start_answer_only(terminal));
  terminal.type("1 3 2" + repeated(left, 3) + "-\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\nD= 1\r\n" + answer_of_1_m3_2));
  ASSERT_TRUE(next_cycle(terminal));
  terminal.type("\x1b[A1 2 1\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\nD= 0\r\nОтвет: x= -1\r\n"));
  ASSERT_TRUE(next_cycle(terminal));
  end_the_input(terminal);
}

// A clearing whose write fails (EIO), the first, after the banner's pause, or one after an answer
// with the line editor set up: the program ends at once with status 1 and one line on standard
// error, writes nothing more, and the terminal has its settings as before.
struct FailedClearing {
  const char* name;
  const char* number;  // of the clearing that fails: the menu's choice is followed by one too
  bool after_an_answer;
};

void PrintTo(const FailedClearing& c, std::ostream* out) { *out << c.name; }

const FailedClearing failed_clearings[] = {
    {"after_the_banner", "1", false},
    {"after_an_answer", "3", true},
};

class ClearingThatFails : public EditorTest,
                          public ::testing::WithParamInterface<FailedClearing> {};

TEST_P(ClearingThatFails, EndsTheProgramWithTheTerminalAsItWas) {
  const FailedClearing& c = GetParam();
  const std::string clearing = capability("xterm", "-x", "clear");
  ASSERT_FALSE(clearing.empty()) << "terminfo has no entry for xterm";
  Terminal terminal(
      QUADRATIC_PROGRAM,
      with_faults({utf8_locale, xterm}, {"FAULT_WRITE_STARTING=" + clearing,
                                         std::string("FAULT_WRITE_NUMBER=") + c.number}),
      before);
  if (c.after_an_answer) {
    ASSERT_TRUE(start_answer_only(terminal));
    terminal.type("1 -3 2\r");
    ASSERT_TRUE(arrives(terminal, answer_of_1_m3_2));
  }
  ASSERT_TRUE(pause_is_waiting(terminal));
  terminal.type("x");
  ASSERT_TRUE(arrives(
      terminal, "\r\nquadratic: не удалось записать стандартный вывод: Input/output error\r\n"));
  const auto ending = terminal.wait_for_exit();
  EXPECT_EQ(ending.signal, 0);
  EXPECT_EQ(ending.exit_status, 1);
  EXPECT_EQ(terminal.unmatched(), "");
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

INSTANTIATE_TEST_SUITE_P(Clearings, ClearingThatFails, ::testing::ValuesIn(failed_clearings),
                         [](const auto& test) { return std::string(test.param.name); });

// A terminal that cannot move its cursor (TERM=dumb) shows every byte as it comes: a whole
// visit, with two answers, a clearing between them and the end of the input, writes no escape
// byte, and the typed lines are the terminal's own, echoed once.
TEST_F(EditorTest, DumbTerminalGetsNoEscapeByteInAWholeVisit) {
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, "TERM=dumb"}, before);
  ASSERT_TRUE(ready_for_keys_after(terminal, pause_prompt));
  terminal.type("x");
  ASSERT_TRUE(arrives(terminal, menu_end));
  terminal.type("1\r");
  ASSERT_TRUE(arrives(terminal, "1\r\n\r\nТолько ответ\r\n"));
  ASSERT_TRUE(arrives(terminal, "a= "));
  terminal.type("1 -3 2\r");
  ASSERT_TRUE(arrives(terminal, "1 -3 2\r\nb= c= \r\nD= 1\r\n" + answer_of_1_m3_2));
  ASSERT_TRUE(ready_for_keys_after(terminal, pause_prompt));
  terminal.type("x");
  ASSERT_TRUE(arrives(terminal, "a= "));
  terminal.type("1 2 1\r");
  ASSERT_TRUE(arrives(terminal, "1 2 1\r\nb= c= \r\nD= 0\r\nОтвет: x= -1\r\n"));
  ASSERT_TRUE(ready_for_keys_after(terminal, pause_prompt));
  terminal.type("x");
  ASSERT_TRUE(arrives(terminal, "a= "));
  terminal.type(end_of_input_key);
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
  EXPECT_EQ(terminal.screen().find('\x1b'), std::string::npos)
      << ::testing::PrintToString(terminal.screen());
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

// A terminal another program left non-blocking: the editor still waits for each key, and the
// line it takes is solved.
TEST_F(EditorTest, NonBlockingTerminalStillWaitsForTheLine) {
  Launch launch{{QUADRATIC_PROGRAM}, {utf8_locale, xterm}};
  // The terminal's three streams share one open file.
  launch.input.nonblocking = true;
  Terminal terminal(launch, before);
  ASSERT_TRUE(start_answer_only(terminal));
  terminal.type("1 -3");
  ASSERT_TRUE(arrives(terminal, "1 -3"));
  EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(300)));
  EXPECT_FALSE(terminal.program_ended());
  terminal.type(" 2\r");
  ASSERT_TRUE(arrives(terminal, answer_of_1_m3_2));
  ASSERT_TRUE(next_cycle(terminal));
  end_the_input(terminal);
}

// With the output in a file the editor has no screen to draw on: the terminal's own line takes
// the keys, and the file gets the texts as a pipe does, without an escape byte.
TEST_F(EditorTest, OutputToAFileTakesTheTerminalsOwnLine) {
  testing_support::TemporaryFile output;
  Launch launch{{QUADRATIC_PROGRAM}, {utf8_locale, xterm}};
  launch.output = testing_support::Stream::file(output.path, O_WRONLY | O_APPEND);
  Terminal terminal(launch, before);
  ASSERT_TRUE(terminal.wait_for_settings(takes_single_keys));
  terminal.type("x");
  ASSERT_TRUE(terminal.wait_for_settings(canonical_with_echo));
  terminal.type("1\r1 -3 2\r");
  ASSERT_TRUE(arrives(terminal, "1\r\n1 -3 2\r\n")) << "the terminal's own echo";
  ASSERT_TRUE(terminal.wait_for_settings(takes_single_keys)) << "the pause after the answer";
  terminal.send_signal(SIGTERM);
  EXPECT_EQ(terminal.wait_for_exit().signal, SIGTERM);
  std::ifstream written(output.path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(written)), {});
  EXPECT_NE(text.find(testing_support::utf8_to_cp1251("a= b= c= \nD= 1\nОтвет: 1x= 2\n")),
            std::string::npos);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

// A line longer than the readings' buffer reaches them whole, in pieces.
TEST_F(EditorTest, LineLongerThanTheBufferReachesTheReadingsWhole) {
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, before);
  ASSERT_TRUE(start_answer_only(terminal));
  // Typed a piece at a time, with what the editor draws read in between: a terminal whose
  // screen nobody reads would hold up the program's drawing, and so its reading of the keys.
  terminal.type("1");
  for (int piece = 0; piece < 70; ++piece) {
    terminal.type(std::string(1000, ' '));
    terminal.stays_quiet(std::chrono::milliseconds(20));
  }
  terminal.type("-3 2\r");
  ASSERT_TRUE(arrives(terminal, "b= c= \r\nD= 1\r\n" + answer_of_1_m3_2));
  ASSERT_TRUE(next_cycle(terminal));
  end_the_input(terminal);
}

}  // namespace
