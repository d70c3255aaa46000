// The line editor as a person at a terminal meets it: every key a terminal sends either does what
// it is bound to or nothing at all, never leaving part of its escape sequence in the line; the
// terminal's settings, whatever they were, are given back exactly; the line is drawn once, in
// place, after resizes and continues; and Ctrl+D ends the input whenever it was typed.
#include <signal.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "process.h"
#include "screen_model.h"
#include "terminal.h"
#include "terminal_assertions.h"

namespace {

using testing_support::arrives;
using testing_support::describe;
using testing_support::pause_prompt;
using testing_support::ScreenModel;
using testing_support::starting_settings;
using testing_support::Terminal;
using namespace std::chrono_literals;

const std::string menu_end = " 2.Ответ с решением\r\n";
const std::string answer_of_1_m3_2 = "D= 1\r\nОтвет: 1x= 2\r\n       2x= 1\r\n";

const char utf8_locale[] = "LC_ALL=C.UTF-8";
const char xterm[] = "TERM=xterm";
const char end_of_input_key[] = "\x04";  // Ctrl+D
const char left[] = "\x1b[D";

std::string repeated(const std::string& keys, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) {
    all += keys;
  }
  return all;
}

// The terminal takes single keys without echo: the pause, or the editor at a line.
bool takes_single_keys(const termios& settings) {
  return (settings.c_lflag & (ICANON | ECHO)) == 0;
}

// Waits for `text`, then for the terminal to take single keys.
::testing::AssertionResult ready_for_keys_after(Terminal& terminal, const std::string& text) {
  const auto shown = arrives(terminal, text);
  if (!shown) {
    return shown;
  }
  if (!terminal.wait_for_settings(takes_single_keys)) {
    return ::testing::AssertionFailure()
           << "after " << ::testing::PrintToString(text)
           << " the terminal stays in canonical mode: " << describe(terminal.settings());
  }
  return ::testing::AssertionSuccess();
}

// Past the banner's pause and the menu, at the first "a= " of the answer-only mode.
::testing::AssertionResult at_first_reading(Terminal& terminal) {
  auto ready = ready_for_keys_after(terminal, pause_prompt);
  if (ready) {
    terminal.type("x");
    ready = ready_for_keys_after(terminal, menu_end);
  }
  if (ready) {
    terminal.type("1\r");
    ready = ready_for_keys_after(terminal, "a= ");
  }
  return ready;
}

// After an answer: one key at the pause, and the next cycle's "a= ".
::testing::AssertionResult at_next_reading(Terminal& terminal) {
  auto ready = ready_for_keys_after(terminal, pause_prompt);
  if (ready) {
    terminal.type("x");
    ready = ready_for_keys_after(terminal, "a= ");
  }
  return ready;
}

// Waits, within the deadline, for the program to end with status 0 and the terminal as it was
// before.
void ends_with_status_zero(Terminal& terminal, const termios& before) {
  // The wait also stops when the program has ended and nothing more arrives.
  const bool ended =
      terminal.wait_for_unmatched([&](const std::string&) { return terminal.program_ended(); }) ||
      terminal.program_ended();
  ASSERT_TRUE(ended) << "the program goes on; what arrived last: "
                     << ::testing::PrintToString(terminal.unmatched());
  EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
  EXPECT_EQ(describe(terminal.settings()), describe(before));
}

// Ctrl+D at an empty "a= ": the program ends with status 0, the terminal as it was before.
void ends_at_ctrl_d(Terminal& terminal, const termios& before) {
  terminal.type(end_of_input_key);
  ends_with_status_zero(terminal, before);
}

// Keys typed at "a= " before Enter, and the readings' answer that shows what line they made.
struct KeyCase {
  std::string name;
  std::string keys;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

// Keys that do nothing: at the end of "1 -3 2", and in the middle of "1 3 2" where a "-" typed
// after them still lands before the 3.
std::vector<KeyCase> key_cases() {
  const std::vector<KeyCase> inert = {
      {"insert", "\x1b[2~"},
      {"page_up", "\x1b[5~"},
      {"page_down", "\x1b[6~"},
      {"f1", "\x1bOP"},
      {"f4", "\x1bOS"},
      {"f5", "\x1b[15~"},
      {"f8", "\x1b[19~"},
      {"f9", "\x1b[20~"},
      {"f10", "\x1b[21~"},
      {"f12", "\x1b[24~"},
      {"shift_f5", "\x1b[15;2~"},
      {"ctrl_f9", "\x1b[20;5~"},
      {"shift_f1", "\x1b[1;2P"},
      {"linux_console_f1", "\x1b[[A"},
      {"shift_tab", "\x1b[Z"},
      {"shift_up", "\x1b[1;2A"},
      {"alt_insert", "\x1b\x1b[2~"},
      {"mouse_wheel_report", "\x1b[<64;10;5M"},
      {"paste_start_marker", "\x1b[200~"},
      {"paste_end_marker", "\x1b[201~"},
      {"alt_cyrillic_letter", "\x1b\xd0\xb6"},
  };
  std::vector<KeyCase> cases;
  for (const KeyCase& key : inert) {
    cases.push_back({key.name + "_at_the_end", "1 -3 2" + key.keys});
    cases.push_back({key.name + "_in_the_middle", "1 3 2" + repeated(left, 3) + key.keys + "-"});
  }
  const std::vector<KeyCase> bound = {
      {"ctrl_left", "1 3 2" + repeated("\x1b[1;5D", 2) + "-"},
      {"alt_left", "1 3 2" + repeated("\x1b[1;3D", 2) + "-"},
      {"esc_then_left", "1 3 2" + repeated("\x1b\x1b[D", 2) + "-"},
      {"esc_then_b", "1 3 2" +
                         repeated("\x1b"
                                  "b",
                                  2) +
                         "-"},
      {"ctrl_right", "1 -3\x01\x1b[1;5C\x1b[1;5C 2"},
      {"alt_right", "1 -3\x01\x1b[1;3C\x1b[1;3C 2"},
      {"esc_then_right", "1 -3\x01\x1b\x1b[C\x1b\x1b[C 2"},
      {"home_in_application_mode", "-3 2\x1bOH1 "},
      {"home_as_csi_h", "-3 2\x1b[H1 "},
      {"home_as_putty_sends_it", "-3 2\x1b[1~1 "},
      {"home_as_rxvt_sends_it", "-3 2\x1b[7~1 "},
      {"end_in_application_mode", "1 -3\x01\x1bOF 2"},
      {"end_as_csi_f", "1 -3\x01\x1b[F 2"},
      {"end_as_putty_sends_it", "1 -3\x01\x1b[4~ 2"},
      {"end_as_rxvt_sends_it", "1 -3\x01\x1b[8~ 2"},
      {"delete", "1 -3 92" + repeated(left, 2) + "\x1b[3~"},
      {"left_in_application_mode", "1 3 2\x1bOD\x1bOD\x1bOD-"},
      {"pasted_between_markers", "\x1b[200~1 -3 2\x1b[201~"},
      {"pasted_in_the_middle", "1 2" + std::string(left) + "\x1b[200~-3 \x1b[201~"},
      {"lone_esc_and_bracket_then_enter", "1 -3 2\x1b["},
  };
  cases.insert(cases.end(), bound.begin(), bound.end());
  return cases;
}

class Key : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Key, LeavesTheLineAsTypedOrMovesAsBound) {
  const termios before = starting_settings();
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, before);
  ASSERT_TRUE(at_first_reading(terminal));
  terminal.type(GetParam().keys + "\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\n" + answer_of_1_m3_2));
  ASSERT_TRUE(at_next_reading(terminal));
  ends_at_ctrl_d(terminal, before);
}

INSTANTIATE_TEST_SUITE_P(Keys, Key, ::testing::ValuesIn(key_cases()),
                         [](const auto& test) { return test.param.name; });

// Settings a person may have made with stty before starting the program. Each is given back
// exactly, every field and control character, after a cycle and Ctrl+D; while a line is edited
// only what editing needs differs from it: no canonical line, no echo, no extended characters,
// a key at a time.
struct SettingsCase {
  const char* name;
  void (*change)(termios&);
};

void PrintTo(const SettingsCase& c, std::ostream* out) { *out << c.name; }

const SettingsCase settings_cases[] = {
    {"fresh", [](termios&) {}},
    {"no_echoctl", [](termios& s) { s.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL); }},
    {"no_iexten", [](termios& s) { s.c_lflag &= ~static_cast<tcflag_t>(IEXTEN); }},
    {"no_echoe", [](termios& s) { s.c_lflag &= ~static_cast<tcflag_t>(ECHOE); }},
    {"no_echok", [](termios& s) { s.c_lflag &= ~static_cast<tcflag_t>(ECHOK); }},
    {"no_isig", [](termios& s) { s.c_lflag &= ~static_cast<tcflag_t>(ISIG); }},
    {"werase_undef", [](termios& s) { s.c_cc[VWERASE] = _POSIX_VDISABLE; }},
    {"erase_ctrl_h", [](termios& s) { s.c_cc[VERASE] = '\b'; }},
    {"kill_ctrl_x", [](termios& s) { s.c_cc[VKILL] = 0x18; }},
    {"intr_ctrl_x", [](termios& s) { s.c_cc[VINTR] = 0x18; }},
    {"no_ixon", [](termios& s) { s.c_iflag &= ~static_cast<tcflag_t>(IXON); }},
    {"no_icrnl", [](termios& s) { s.c_iflag &= ~static_cast<tcflag_t>(ICRNL); }},
    {"tostop", [](termios& s) { s.c_lflag |= TOSTOP; }},
};

termios editing_mode_of(termios settings) {
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

class StartingSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(StartingSettings, AreGivenBackExactly) {
  termios before = starting_settings();
  GetParam().change(before);
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, before);
  ASSERT_TRUE(at_first_reading(terminal));
  terminal.type("1 -3 27");
  ASSERT_TRUE(arrives(terminal, "1 -3 27"));
  EXPECT_EQ(describe(terminal.settings()), describe(editing_mode_of(before)));
  // The user's erase character erases in the editor too.
  terminal.type(std::string(1, static_cast<char>(before.c_cc[VERASE])) + "\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\n" + answer_of_1_m3_2));
  ASSERT_TRUE(ready_for_keys_after(terminal, pause_prompt));
  terminal.type("x");
  ASSERT_TRUE(arrives(terminal, "a= "));
  ASSERT_TRUE(terminal.wait_for_settings(takes_single_keys));
  ends_at_ctrl_d(terminal, before);
}

INSTANTIATE_TEST_SUITE_P(Stty, StartingSettings, ::testing::ValuesIn(settings_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// Under stty -isig Ctrl+C is a key like any other, which the editor does nothing with: the
// program goes on with the line.
TEST(NoSignalKeys, CtrlCAtALineIsAKey) {
  termios before = starting_settings();
  before.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, before);
  ASSERT_TRUE(at_first_reading(terminal));
  terminal.type("1 -3");
  ASSERT_TRUE(arrives(terminal, "1 -3"));
  terminal.type("\x03");
  EXPECT_TRUE(terminal.stays_quiet(300ms)) << ::testing::PrintToString(terminal.unmatched());
  EXPECT_FALSE(terminal.program_ended()) << "Ctrl+C ended the program under -isig";
  terminal.type(" 2\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\n" + answer_of_1_m3_2));
  ASSERT_TRUE(at_next_reading(terminal));
  ends_at_ctrl_d(terminal, before);
}

// What the screen shows after everything that has arrived, and what it shows of the line: the
// rows that hold any of it.
struct Shown {
  ScreenModel screen{24, 80};
  std::size_t fed = 0;

  void catch_up(const Terminal& terminal) {
    screen.feed(std::string_view(terminal.screen()).substr(fed));
    fed = terminal.screen().size();
  }
};

std::string rows_as_text(const ScreenModel& screen) {
  std::string text;
  for (const std::string& row : screen.rows()) {
    text += row + "\n";
  }
  return text;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The line on the screen once: its prompt on one row and the rest on the rows after it, at
// the screen's width, and the cursor after its end.
::testing::AssertionResult shows_the_line_once(const ScreenModel& screen, const std::string& line,
                                               int width) {
  const std::vector<std::string> rows = screen.rows();
  const std::string text = rows_as_text(screen);
  if (occurrences(text, "a= ") != 1) {
    return ::testing::AssertionFailure() << "not one prompt on the screen:\n" << text;
  }
  std::size_t first = 0;
  while (rows[first].find("a= ") == std::string::npos) {
    ++first;
  }
  std::string drawn;
  std::size_t row = first;
  for (std::size_t start = 0; start < line.size(); start += static_cast<std::size_t>(width)) {
    drawn += row < rows.size() ? rows[row++] : "";
  }
  if (drawn != line || (row < rows.size() && !rows[row].empty())) {
    return ::testing::AssertionFailure() << "the line is not drawn once at width " << width << ":\n"
                                         << text;
  }
  return ::testing::AssertionSuccess();
}

// A line wrapped over two rows, through resizes that narrow and widen the terminal and signals
// of a resize with no change of size: each draws it again in place, so the screen shows it once.
TEST(Redraw, WrappedLineThroughResizesIsShownOnce) {
  const termios before = starting_settings();
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, before);
  Shown shown;
  terminal.resize(24, 40);
  shown.screen.resize(24, 40);
  ASSERT_TRUE(at_first_reading(terminal));
  const std::string typed = std::string(44, '0') + "1 -3 2";
  terminal.type(typed);
  ASSERT_TRUE(arrives(terminal, "1 -3 2"));
  shown.catch_up(terminal);
  ASSERT_TRUE(shows_the_line_once(shown.screen, "a= " + typed, 40));
  // Narrower, wider, and to one row; then resize signals with the size as it is.
  int width = 40;
  for (const int next_width : {30, 35, 45, 60, 0, 0, 0, 0}) {
    if (next_width == 0) {
      terminal.send_signal(SIGWINCH);
    } else {
      width = next_width;
      terminal.resize(24, static_cast<unsigned short>(width));
      shown.screen.resize(24, width);
    }
    ASSERT_TRUE(arrives(terminal, "1 -3 2")) << "no drawing after the resize to " << width;
    shown.catch_up(terminal);
    ASSERT_TRUE(shows_the_line_once(shown.screen, "a= " + typed, width)) << "at width " << width;
  }
  terminal.type("\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\n" + answer_of_1_m3_2));
  ASSERT_TRUE(at_next_reading(terminal));
  ends_at_ctrl_d(terminal, before);
}

// A continue that follows no stop: a bare SIGCONT, and Ctrl+Z where the program is the
// terminal's own command, whose stop the system drops. The line stays on the screen once.
struct ContinueCase {
  const char* name;
  bool by_key;
};

void PrintTo(const ContinueCase& c, std::ostream* out) { *out << c.name; }

const ContinueCase continue_cases[] = {{"bare_sigcont", false}, {"ctrl_z_that_cannot_stop", true}};

class ContinueWithoutStop : public ::testing::TestWithParam<ContinueCase> {};

TEST_P(ContinueWithoutStop, LeavesTheLineShownOnce) {
  const termios before = starting_settings();
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, before);
  Shown shown;
  ASSERT_TRUE(at_first_reading(terminal));
  terminal.type("1 -3");
  ASSERT_TRUE(arrives(terminal, "1 -3"));
  for (int time = 0; time < 3; ++time) {
    if (GetParam().by_key) {
      terminal.type("\x1a");
    } else {
      terminal.send_signal(SIGCONT);
    }
    terminal.stays_quiet(200ms);
  }
  terminal.type(" 2");
  ASSERT_TRUE(arrives(terminal, " 2"));
  shown.catch_up(terminal);
  EXPECT_TRUE(shows_the_line_once(shown.screen, "a= 1 -3 2", 80));
  terminal.type("\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\n" + answer_of_1_m3_2));
  ASSERT_TRUE(at_next_reading(terminal));
  ends_at_ctrl_d(terminal, before);
}

INSTANTIATE_TEST_SUITE_P(Continues, ContinueWithoutStop, ::testing::ValuesIn(continue_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// Ctrl+D typed ahead ends the input at the reading it was typed for, with status 0: during the
// banner, after the key for its pause and a menu choice, while the terminal still takes its own
// line; and at a pause after an answer, together with the pause's key.
TEST(CtrlDTypedAhead, DuringTheBannerEndsAtTheFirstReading) {
  const termios before = starting_settings();
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, before);
  terminal.type(" 1\r");
  terminal.type(end_of_input_key);
  ASSERT_TRUE(arrives(terminal, "a= "));
  ends_with_status_zero(terminal, before);
}

TEST(CtrlDTypedAhead, WithThePausesKeyEndsAtTheNextReading) {
  const termios before = starting_settings();
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, before);
  ASSERT_TRUE(at_first_reading(terminal));
  terminal.type("1 -3 2\r");
  ASSERT_TRUE(arrives(terminal, answer_of_1_m3_2));
  terminal.type(std::string("x") + end_of_input_key);
  ASSERT_TRUE(arrives(terminal, "a= "));
  ends_with_status_zero(terminal, before);
}

}  // namespace
