// The program on a terminal when keys come faster than it asks for them, and when the terminal is
// not what a shell usually gives it: whatever was typed ahead, across any number of pauses, reaches
// the pause or the reading it was typed for; a terminal that is not the controlling one still
// pauses for one key; a hang-up ends the input; the texts reach a UTF-8 screen where the system
// has no conversion modules.
#include <fcntl.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "emulation.h"
#include "fault_injection.h"
#include "key_forms.h"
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
using testing_support::Launch;
using testing_support::menu;
using testing_support::menu_end;
using testing_support::pause_is_waiting;
using testing_support::pause_prompt;
using testing_support::pause_waits;
using testing_support::reaches;
using testing_support::takes_single_keys;
using testing_support::Terminal;
using testing_support::utf8_locale;
using namespace std::chrono_literals;

const std::string rejected_a = "ERORR";

// The answers to 1 2 1 and 1 0 -1 in the answer-only mode (that to 1 -3 2 is answer_of_1_m3_2).
const std::string minus_one = "Ответ: x= -1\r\n";
const std::string one_and_minus_one = "Ответ: 1x= 1\r\n       2x= -1\r\n";

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// Whether the readings take their lines from the line editor: with TERM naming a terminal whose
// cursor can move they do; with no TERM they take the terminal's own line.
struct Readings {
  const char* name;
  const char* term;  // an environment entry; "TERM" alone removes the variable
};

const Readings readings_kinds[] = {{"terminal_line", "TERM"}, {"line_editor", "TERM=xterm"}};

// Three equations typed in one write at "a= ", with the key for each pause between them: every
// pause takes its key, wherever the terminal has put it by then, and every equation is solved.
struct TypedAheadKey {
  std::string name;
  std::string bytes;
  const char* term;
};

void PrintTo(const TypedAheadKey& key, std::ostream* out) { *out << key.name; }

// Each key with each kind of readings.
std::vector<TypedAheadKey> with_each_kind_of_readings(std::vector<testing_support::KeyForm> keys) {
  std::vector<TypedAheadKey> cases;
  for (const Readings& kind : readings_kinds) {
    for (const testing_support::KeyForm& key : keys) {
      cases.push_back({key.name + "_" + kind.name, key.bytes, kind.term});
    }
  }
  return cases;
}

// The keys of key_forms.h, and a few that are no escape sequence.
std::vector<testing_support::KeyForm> every_key_form() {
  std::vector<testing_support::KeyForm> keys = {
      {"letter", "k"}, {"enter", "\r"}, {"arrow_up", "\x1b[A"}, {"cyrillic_zhe", "\xd0\xb6"}};
  keys.insert(keys.end(), testing_support::key_forms.begin(), testing_support::key_forms.end());
  return keys;
}

std::vector<TypedAheadKey> typed_ahead_keys() {
  return with_each_kind_of_readings(every_key_form());
}

class ThreeEquationsTypedAhead : public ::testing::TestWithParam<TypedAheadKey> {};

TEST_P(ThreeEquationsTypedAhead, AreAllSolvedEachPauseTakingItsKey) {
  const termios before = testing_support::fresh_terminal_settings();
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, GetParam().term}, before);
  // At the first "a= ": what is typed from there on is typed ahead, whatever the settings.
  ASSERT_TRUE(at_first_coefficient(terminal, testing_support::any_settings));
  const std::string& key = GetParam().bytes;
  terminal.type("1 -3 2\r" + key + "1 2 1\r" + key + "1 0 -1\r");
  for (const std::string& answer : {answer_of_1_m3_2, minus_one, one_and_minus_one}) {
    ASSERT_TRUE(arrives(terminal, answer));
    ASSERT_TRUE(arrives(terminal, pause_prompt));
  }
  // Nothing typed is left for the third pause: it waits for a key of its own.
  ASSERT_TRUE(terminal.wait_for_settings(pause_waits)) << describe(terminal.settings());
  EXPECT_TRUE(terminal.stays_quiet(300ms))
      << "the third pause went on by itself: " << ::testing::PrintToString(terminal.unmatched());
  terminal.type("x");
  ASSERT_TRUE(arrives(terminal, "a= "));
  terminal.type(end_of_input_key);
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
  const std::string& screen = terminal.screen();
  EXPECT_EQ(screen.find(rejected_a), std::string::npos) << ::testing::PrintToString(screen);
  EXPECT_EQ(occurrences(screen, pause_prompt), 4u) << ::testing::PrintToString(screen);
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

INSTANTIATE_TEST_SUITE_P(Keys, ThreeEquationsTypedAhead, ::testing::ValuesIn(typed_ahead_keys()),
                         [](const auto& test) { return test.param.name; });

// Each key at the banner's pause, typed ahead during the banner with the menu's choice after it,
// and at the pause after an answer, typed there or with the next equation: the pause takes the
// key whole, and the readings get the rest of what was typed, nothing of the key. A byte of it
// left over would change the menu's choice or the equation.
class KeyAtThePause : public ::testing::TestWithParam<TypedAheadKey> {};

TEST_P(KeyAtThePause, IsTakenWholeTypedThereOrAhead) {
  const termios before = testing_support::fresh_terminal_settings();
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, GetParam().term}, before);
  const std::string& key = GetParam().bytes;
  terminal.type(key + "1\r");
  ASSERT_TRUE(arrives(terminal, "Только ответ\r\n"));
  ASSERT_TRUE(arrives(terminal, "a= "));
  terminal.type("1 -3 2\r");
  ASSERT_TRUE(arrives(terminal, answer_of_1_m3_2));
  ASSERT_TRUE(pause_is_waiting(terminal));
  terminal.type(key);
  ASSERT_TRUE(reaches(terminal, "a= ", testing_support::any_settings));
  terminal.type("1 2 1\r" + key + "1 0 -1\r");
  ASSERT_TRUE(arrives(terminal, minus_one));
  ASSERT_TRUE(arrives(terminal, one_and_minus_one));
  ASSERT_TRUE(pause_is_waiting(terminal));
  EXPECT_TRUE(terminal.stays_quiet(200ms)) << ::testing::PrintToString(terminal.unmatched());
  terminal.type("x");
  ASSERT_TRUE(arrives(terminal, "a= "));
  terminal.type(end_of_input_key);
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
  EXPECT_EQ(terminal.screen().find(rejected_a), std::string::npos)
      << ::testing::PrintToString(terminal.screen());
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyAtThePause, ::testing::ValuesIn(typed_ahead_keys()),
                         [](const auto& test) { return test.param.name; });

// The same keys at the banner's pause once it waits for them, each alone.
class KeyPressedAtTheBannersPause : public ::testing::TestWithParam<TypedAheadKey> {};

TEST_P(KeyPressedAtTheBannersPause, LeavesNothingForTheMenu) {
  const termios before = testing_support::fresh_terminal_settings();
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, GetParam().term}, before);
  ASSERT_TRUE(pause_is_waiting(terminal));
  terminal.type(GetParam().bytes);
  ASSERT_TRUE(arrives(terminal, menu_end));
  EXPECT_TRUE(terminal.stays_quiet(200ms)) << ::testing::PrintToString(terminal.unmatched());
  terminal.type("1\r");
  ASSERT_TRUE(arrives(terminal, "Только ответ\r\n"));
  ASSERT_TRUE(arrives(terminal, "a= "));
  terminal.type(end_of_input_key);
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyPressedAtTheBannersPause, ::testing::ValuesIn(typed_ahead_keys()),
                         [](const auto& test) { return test.param.name; });

// Keys typed at a pause as it waits, with what follows them at once: the pause takes its key,
// and the terminal hands the rest over as one line when it takes its own line again. The next
// pause finds its key in that line, also as the line's last byte; a key that only the byte after
// it ends (a lone 0xD0, no whole UTF-8 character) leaves that byte to the readings, whether the
// pause reads it from the terminal or from the line.
struct KeysAtAPause {
  const char* name;
  std::string typed;
  std::vector<std::string> answers;
  bool last_pause_waits;  // for a key of its own, nothing typed being left for it
};

void PrintTo(const KeysAtAPause& c, std::ostream* out) { *out << c.name; }

const KeysAtAPause keys_at_a_pause[] = {
    {"next_pauses_key_last_in_the_line", "x1 2 1\r\x1b", {minus_one}, false},
    {"key_ended_by_the_byte_after_it_in_the_line",
     "x1 2 1\r\xd0"
     "1\r-3\r2\r",
     {minus_one, answer_of_1_m3_2},
     true},
    {"key_ended_by_the_byte_after_it_at_the_terminal",
     "\xd0"
     "1\r-3\r2\r",
     {answer_of_1_m3_2},
     true},
};

class KeysTypedAtAPause : public ::testing::TestWithParam<KeysAtAPause> {};

TEST_P(KeysTypedAtAPause, ReachTheirPausesAndReadings) {
  const KeysAtAPause& c = GetParam();
  const termios before = testing_support::fresh_terminal_settings();
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, "TERM"}, before);
  ASSERT_TRUE(at_first_coefficient(terminal, testing_support::any_settings));
  terminal.type("1 -3 2\r");
  ASSERT_TRUE(arrives(terminal, answer_of_1_m3_2));
  ASSERT_TRUE(pause_is_waiting(terminal));
  terminal.type(c.typed);
  for (const std::string& answer : c.answers) {
    ASSERT_TRUE(arrives(terminal, answer));
  }
  if (c.last_pause_waits) {
    ASSERT_TRUE(pause_is_waiting(terminal));
    terminal.type("x");
  }
  ASSERT_TRUE(arrives(terminal, "a= "));
  terminal.type(end_of_input_key);
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
  EXPECT_EQ(terminal.screen().find(rejected_a), std::string::npos)
      << ::testing::PrintToString(terminal.screen());
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysTypedAtAPause, ::testing::ValuesIn(keys_at_a_pause),
                         [](const auto& test) { return std::string(test.param.name); });

// The terminal's own end-of-line character (stty eol) ends a line typed ahead as Enter does: the
// pause takes it as its key, and the next equation, typed after it, is solved.
TEST(TypedAhead, LineEndedByTheTerminalsEndOfLineCharacter) {
  termios before = testing_support::fresh_terminal_settings();
  before.c_cc[VEOL] = '#';
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, "TERM"}, before);
  ASSERT_TRUE(at_first_coefficient(terminal, testing_support::any_settings));
  terminal.type("1 -3 2\r#1 2 1\r");
  ASSERT_TRUE(arrives(terminal, answer_of_1_m3_2));
  ASSERT_TRUE(arrives(terminal, minus_one));
  ASSERT_TRUE(pause_is_waiting(terminal));
  terminal.type("x");
  ASSERT_TRUE(arrives(terminal, "a= "));
  terminal.type(end_of_input_key);
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

// A paste far longer than the terminal's line buffer: the terminal hands the program several
// equations with the keys between them at once, over and over.
class Paste : public ::testing::TestWithParam<Readings> {};

TEST_P(Paste, OfAThousandEquationsGivesAThousandAnswers) {
  constexpr int equations = 1000;
  const termios before = testing_support::fresh_terminal_settings();
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, GetParam().term}, before);
  // At the first "a= ": what is typed from there on is typed ahead, whatever the settings.
  ASSERT_TRUE(at_first_coefficient(terminal, testing_support::any_settings));
  std::string paste;
  for (int i = 0; i < equations; ++i) {
    paste += "1 -3 2\rk";
  }
  terminal.type(paste);
  // The terminal echoes the paste as it takes it in, between any two writes of the program, and
  // also between a line's text and its line end, which the terminal writes apart (as "\r\n"):
  // each answer is counted by its first line, without the line end.
  for (int answered = 0; answered < equations; ++answered) {
    ASSERT_TRUE(arrives(terminal, "Ответ: 1x= 2")) << answered << " answers so far";
  }
  // The last key was the last pause's; the next equation is waited for.
  ASSERT_TRUE(arrives(terminal, "a= "));
  EXPECT_TRUE(terminal.stays_quiet(300ms)) << ::testing::PrintToString(terminal.unmatched());
  terminal.type(end_of_input_key);
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
  EXPECT_EQ(terminal.screen().find(rejected_a), std::string::npos);
  EXPECT_EQ(occurrences(terminal.screen(), pause_prompt), equations + 1u);
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

INSTANTIATE_TEST_SUITE_P(Readings, Paste, ::testing::ValuesIn(readings_kinds),
                         [](const auto& test) { return std::string(test.param.name); });

// Started in a session of its own (as setsid or su leave it), the program has a terminal for its
// standard streams that is not its controlling terminal: the pause still takes one key, without
// Enter and without showing it.
TEST(OtherTerminal, PauseTakesOneKeyUnseen) {
  if (testing_support::programs_emulated) {
    GTEST_SKIP() << testing_support::started_without_the_emulator;
  }
  const termios before = testing_support::fresh_terminal_settings();
  Terminal terminal(Launch({"/usr/bin/setsid", "-w", QUADRATIC_PROGRAM}, {utf8_locale, "TERM"}),
                    before);
  ASSERT_TRUE(pause_is_waiting(terminal));
  terminal.type("x");
  ASSERT_TRUE(arrives(terminal, menu));
  EXPECT_EQ(terminal.screen().find('x'), std::string::npos) << "the key was echoed";
  EXPECT_EQ(describe(terminal.settings()), describe(before)) << "at the menu after the pause";
  terminal.type("0\r");
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

// There a prompt that cannot be written is reported with the write's own reason, not with the
// one the question of whose terminal it is leaves behind.
TEST(OtherTerminal, PromptThatCannotBeWrittenGivesItsReason) {
  if (testing_support::programs_emulated) {
    GTEST_SKIP() << testing_support::started_without_the_emulator;
  }
  const termios before = testing_support::fresh_terminal_settings();
  Launch launch({"/usr/bin/setsid", "-w", QUADRATIC_PROGRAM}, {utf8_locale, "TERM"});
  launch.environment = testing_support::with_faults(
      launch.environment,
      {"FAULT_WRITE_STARTING=" + pause_prompt, "FAULT_WRITE_NUMBER=1", "FAULT_WRITE_ERRNO=28"});
  Terminal terminal(launch, before);
  ASSERT_TRUE(arrives(terminal,
                      "quadratic: не удалось записать стандартный вывод: No space left on device"));
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 1);
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

std::string contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The terminal hangs up while a reading waits on it, under a program that ignores SIGHUP with its
// output kept in a file, as nohup leaves it: the input has ended, as at Ctrl+D.
TEST(HangUp, AtAReadingEndsTheInputQuietly) {
  if (testing_support::programs_emulated) {
    GTEST_SKIP() << testing_support::started_without_the_emulator;
  }
  testing_support::TemporaryFile output;
  testing_support::TemporaryFile errors;
  Launch launch({"/bin/sh", "-c", std::string("exec ") + QUADRATIC_PROGRAM + " 2>" + errors.path},
                {utf8_locale});
  launch.output = testing_support::Stream::file(output.path, O_WRONLY | O_APPEND);
  launch.ignored_signals = {SIGHUP};
  const termios before = testing_support::fresh_terminal_settings();
  Terminal terminal(launch, before);
  ASSERT_TRUE(terminal.wait_for_settings(pause_waits));
  terminal.type("x");
  // The menu's reading waits in the terminal's usual modes.
  ASSERT_TRUE(terminal.wait_for_settings(
      [&](const termios& settings) { return describe(settings) == describe(before); }));
  EXPECT_TRUE(terminal.stays_quiet(200ms));
  terminal.hang_up();
  const auto ending = terminal.wait_for_exit();
  EXPECT_TRUE(ending.ended);
  EXPECT_EQ(ending.exit_status, 0);
  EXPECT_EQ(contents(errors.path), "");
  const std::string written = contents(output.path);
  EXPECT_TRUE(written.ends_with(testing_support::utf8_to_cp1251(" 2.Ответ с решением\n\n")))
      << "the menu's last line, then the line end the end of input writes";
}

// A minimal system may have no conversion modules at all; a UTF-8 screen needs none. The program
// runs in a mount namespace of its own, with an empty folder mounted over the modules.
const char* conversion_modules_folder() {
  for (const char* folder : {"/usr/lib/x86_64-linux-gnu/gconv", "/usr/lib64/gconv",
                             "/usr/lib/aarch64-linux-gnu/gconv", "/usr/lib/gconv"}) {
    if (std::filesystem::exists(std::string(folder) + "/gconv-modules")) {
      return folder;
    }
  }
  return nullptr;
}

// The ways to a mount namespace of the test's own, the first that works taken: unshare -m, which
// takes root, and else a user namespace of its own as well (unshare -r -m), which a user may
// have where the kernel allows it, though not in a chroot.
const std::vector<std::vector<std::string>> mount_namespace_commands = {
    {"/usr/bin/unshare", "-m"}, {"/usr/bin/unshare", "-r", "-m"}};

// What the machine answers when `unshare` mounts an empty folder over `folder`, in words a skip
// can give.
std::string refusal_of(const std::vector<std::string>& unshare, const std::string& folder) {
  std::vector<std::string> command = unshare;
  command.insert(command.end(), {"/bin/sh", "-c", "mount -t tmpfs none " + folder});
  Launch launch(command);
  launch.input = testing_support::Stream::none();
  launch.output = testing_support::Stream::pipe();
  launch.error = testing_support::Stream::pipe();
  const testing_support::Outcome tried = testing_support::run(launch);
  if (tried.exit_status == 0) {
    return "";
  }
  std::string words;
  for (const std::string& word : unshare) {
    words += (words.empty() ? "" : " ") + word;
  }
  std::string answer = tried.error_output;
  while (!answer.empty() && answer.back() == '\n') {
    answer.pop_back();
  }
  std::string refusal = words + " with mount fails here: \"" + answer + "\"";
  if (answer.find("cannot change root filesystem propagation") != std::string::npos) {
    refusal +=
        " (unshare -m makes every mount of its namespace private, which needs the root "
        "folder to be a mount point; the root of a chroot into a plain folder is none)";
  }
  return refusal;
}

class NoConversionModules : public ::testing::TestWithParam<const char*> {};

TEST_P(NoConversionModules, ScreenStillGetsUtf8) {
  if (testing_support::programs_emulated) {
    GTEST_SKIP() << testing_support::started_without_the_emulator;
  }
  const char* folder = conversion_modules_folder();
  if (folder == nullptr) {
    GTEST_SKIP() << "no folder of iconv's conversion modules found to hide";
  }
  std::vector<std::string> command;
  std::string refusals;
  for (const auto& unshare : mount_namespace_commands) {
    const std::string refusal = refusal_of(unshare, folder);
    if (refusal.empty()) {
      command = unshare;
      break;
    }
    refusals += (refusals.empty() ? "" : "; ") + refusal;
  }
  if (command.empty()) {
    GTEST_SKIP() << "hiding the conversion modules takes a mount namespace, and this machine "
                    "gives none: "
                 << refusals;
  }
  command.insert(command.end(),
                 {"/bin/sh", "-c",
                  std::string("mount -t tmpfs none ") + folder + " && exec " + QUADRATIC_PROGRAM});
  Launch launch(command, {"LC_ALL", "LC_CTYPE", std::string("LANG=") + GetParam()});
  const termios before = testing_support::fresh_terminal_settings();
  Terminal terminal(launch, before);
  ASSERT_TRUE(pause_is_waiting(terminal));
  EXPECT_EQ(terminal.screen(), banner + pause_prompt);
  terminal.type("x");
  ASSERT_TRUE(arrives(terminal, menu));
  terminal.type("0\r");
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

INSTANTIATE_TEST_SUITE_P(Locales, NoConversionModules,
                         ::testing::Values("C.UTF-8", "ru_RU.UTF-8", "C"), [](const auto& test) {
                           std::string name = test.param;
                           for (char& c : name) {
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

}  // namespace
