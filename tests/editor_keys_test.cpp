// The line editor as a person at a terminal meets it: every key a terminal sends either does what
// it is bound to or nothing at all, never leaving part of its escape sequence in the line; the
// terminal's settings, whatever they were, are given back exactly; the line is drawn once, in
// place, after resizes and continues; and Ctrl+D ends the input whenever it was typed.
#include <signal.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "key_forms.h"
#include "process.h"
#include "screen_model.h"
#include "terminal.h"
#include "terminal_assertions.h"

namespace {

using testing_support::answer_of_1_m3_2;
using testing_support::arrives;
using testing_support::at_first_coefficient;
using testing_support::at_next_coefficient;
using testing_support::describe;
using testing_support::end_of_input_key;
using testing_support::left;
using testing_support::pause_prompt;
using testing_support::ready_for_keys_after;
using testing_support::repeated;
using testing_support::Resizing;
using testing_support::ScreenModel;
using testing_support::starting_settings;
using testing_support::takes_single_keys;
using testing_support::Terminal;
using testing_support::utf8_locale;
using testing_support::xterm;
using namespace std::chrono_literals;

// What the readings write after 1 -3 2 typed at "a= " in the answer-only mode.
const std::string discriminant_and_answer_of_1_m3_2 = "D= 1\r\n" + answer_of_1_m3_2;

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

// Keys that do nothing, every form of key_forms.h: at the end of "1 -3 2", and in the middle of
// "1 3 2" where a "-" typed after them still lands before the 3. Then keys that act: Tab is the
// blank it is on a pipe, typed or pasted, and Ctrl+Space (NUL) does nothing, also at an empty
// line; of the keys with Alt the word keys.
std::vector<KeyCase> key_cases() {
  std::vector<KeyCase> cases;
  for (const testing_support::KeyForm& key : testing_support::key_forms) {
    cases.push_back({key.name + "_at_the_end", "1 -3 2" + key.bytes});
    cases.push_back({key.name + "_in_the_middle", "1 3 2" + repeated(left, 3) + key.bytes + "-"});
  }
  // Home and End in the cursor keys' application mode, PuTTY's Home and the plain Delete are
  // among editor_test's edits.
  const std::vector<KeyCase> bound = {
      {"ctrl_left", "1 3 2" + repeated("\x1b[1;5D", 2) + "-"},
      {"alt_left", "1 3 2" + repeated("\x1b[1;3D", 2) + "-"},
      {"esc_then_left", "1 3 2" + repeated("\x1b\x1b[D", 2) + "-"},
      {"rxvt_ctrl_left", "1 3 2" + repeated("\x1bOd", 2) + "-"},
      {"old_xterm_ctrl_left", "1 3 2" + repeated("\x1b[5D", 2) + "-"},
      {"esc_then_b", "1 3 2" +
                         repeated("\x1b"
                                  "b",
                                  2) +
                         "-"},
      {"ctrl_right", "1 -3\x01\x1b[1;5C\x1b[1;5C 2"},
      {"alt_right", "1 -3\x01\x1b[1;3C\x1b[1;3C 2"},
      {"esc_then_right", "1 -3\x01\x1b\x1b[C\x1b\x1b[C 2"},
      {"rxvt_ctrl_right", "1 -3\x01\x1bOc\x1bOc 2"},
      {"old_xterm_ctrl_right", "1 -3\x01\x1b[5C\x1b[5C 2"},
      {"home_as_csi_h", "-3 2\x1b[H1 "},
      {"home_as_rxvt_sends_it", "-3 2\x1b[7~1 "},
      {"end_as_csi_f", "1 -3\x01\x1b[F 2"},
      {"end_as_putty_sends_it", "1 -3\x01\x1b[4~ 2"},
      {"end_as_rxvt_sends_it", "1 -3\x01\x1b[8~ 2"},
      {"left_in_application_mode", "1 3 2\x1bOD\x1bOD\x1bOD-"},
      {"pasted_between_markers", "\x1b[200~1 -3 2\x1b[201~"},
      {"pasted_in_the_middle", "1 2" + std::string(left) + "\x1b[200~-3 \x1b[201~"},
      {"lone_esc_and_bracket_then_enter", "1 -3 2\x1b["},
      {"tabs_between_the_numbers", "1\t-3\t2"},
      {"tabs_pasted", "\x1b[200~1\t-3\t2\x1b[201~"},
      {"tab_after_the_numbers", "1 -3 2\t"},
      {"ctrl_space_at_an_empty_line", std::string(1, '\0') + "1 -3 2"},
      {"ctrl_space_on_the_blank_before_the_last_number", "1 -3 2" + repeated(left, 2) + '\0'},
      {"alt_b",
       "1 3 2\x1b"
       "b\x1b"
       "b-"},
      {"alt_f",
       "1 -3\x01\x1b"
       "f\x1b"
       "f 2"},
      {"alt_d",
       "9 1 -3 2\x01\x1b"
       "d"},
      {"alt_backspace", "1 -3 2 99\x1b\x7f"},
      {"esc_then_ctrl_h", "1 -3 2 99\x1b\b"},
  };
  cases.insert(cases.end(), bound.begin(), bound.end());
  return cases;
}

class Key : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Key, LeavesTheLineAsTypedOrMovesAsBound) {
  const termios before = starting_settings();
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, before);
  ASSERT_TRUE(at_first_coefficient(terminal, takes_single_keys));
  terminal.type(GetParam().keys + "\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\n" + discriminant_and_answer_of_1_m3_2));
  ASSERT_TRUE(at_next_coefficient(terminal, takes_single_keys));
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

// The characters that only the terminal's own line and its extensions read are off, as in
// libedit's mode; the rest are the user's.
termios editing_mode_of(termios settings) {
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  for (const int unused : {VEOF, VREPRINT, VWERASE, VLNEXT}) {
    settings.c_cc[unused] = _POSIX_VDISABLE;
  }
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  return settings;
}

class StartingSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(StartingSettings, AreGivenBackExactly) {
  termios before = starting_settings();
  GetParam().change(before);
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, before);
  ASSERT_TRUE(at_first_coefficient(terminal, takes_single_keys));
  terminal.type("1 -3 27");
  ASSERT_TRUE(arrives(terminal, "1 -3 27"));
  EXPECT_EQ(describe(terminal.settings()), describe(editing_mode_of(before)));
  // The user's erase character erases in the editor too.
  terminal.type(std::string(1, static_cast<char>(before.c_cc[VERASE])) + "\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\n" + discriminant_and_answer_of_1_m3_2));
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
  ASSERT_TRUE(at_first_coefficient(terminal, takes_single_keys));
  terminal.type("1 -3");
  ASSERT_TRUE(arrives(terminal, "1 -3"));
  terminal.type("\x03");
  EXPECT_TRUE(terminal.stays_quiet(300ms)) << ::testing::PrintToString(terminal.unmatched());
  EXPECT_FALSE(terminal.program_ended()) << "Ctrl+C ended the program under -isig";
  terminal.type(" 2\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\n" + discriminant_and_answer_of_1_m3_2));
  ASSERT_TRUE(at_next_coefficient(terminal, takes_single_keys));
  ends_at_ctrl_d(terminal, before);
}

// What the screen shows after everything that has arrived, and what it shows of the line: the
// rows that hold any of it.
struct Shown {
  ScreenModel screen{24, 80};
  std::size_t fed = 0;
  // Whether the terminal answers when asked where its cursor is.
  bool answers = true;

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

const char cursor_question[] = "\x1b[6n";

// Waits for the line drawn again after a resize: the clearing, the prompt and the line's last
// key. On the way the program may ask where the cursor is: the screen answers, after
// `keys_before_answer`, when it is a screen that answers; otherwise the answer it would have
// given is kept in `late_answer`.
::testing::AssertionResult drawn_again(Terminal& terminal, Shown& shown,
                                       const std::string& keys_before_answer,
                                       std::string& late_answer) {
  const std::string clearing = "\x1b[J";
  const bool something = terminal.wait_for_unmatched([&](const std::string& arrived) {
    return arrived.find(cursor_question) != std::string::npos ||
           arrived.find(clearing) != std::string::npos;
  });
  if (!something) {
    return ::testing::AssertionFailure()
           << "nothing drawn after the resize: " << ::testing::PrintToString(terminal.unmatched());
  }
  const std::string arrived = terminal.unmatched();
  bool answered = false;
  if (arrived.find(cursor_question) < arrived.find(clearing)) {
    terminal.wait_for(cursor_question);
    shown.catch_up(terminal);
    const std::string answer = shown.screen.take_answers();
    answered = shown.answers;
    if (answered) {
      terminal.type(keys_before_answer + answer);
    } else {
      late_answer += answer;
    }
  }
  auto drawn = arrives(terminal, clearing);
  for (const std::string& part :
       {std::string("a= "), std::string("2"), answered ? keys_before_answer : std::string()}) {
    if (drawn) {
      drawn = arrives(terminal, part);
    }
  }
  // On a terminal that wraps its lines again the editor draws the line whole over libedit's
  // drawing: the screen is looked at once that has arrived too.
  terminal.stays_quiet(std::chrono::milliseconds(150));
  return drawn;
}

// The lines written above the first prompt on the screen, the last `count` of them.
std::vector<std::string> lines_above_prompt(const ScreenModel& screen, std::size_t count) {
  const std::vector<std::string> lines = screen.lines();
  std::size_t prompt = 0;
  while (prompt < lines.size() && lines[prompt].find("a= ") == std::string::npos) {
    ++prompt;
  }
  const std::size_t first = prompt > count ? prompt - count : 0;
  return {lines.begin() + static_cast<long>(first), lines.begin() + static_cast<long>(prompt)};
}

// The last prompt on the screen with the line after it, whole at the screen's width.
::testing::AssertionResult shows_the_line_last(const ScreenModel& screen, const std::string& line,
                                               int width) {
  const std::vector<std::string> rows = screen.rows();
  std::size_t last = rows.size();
  while (last > 0 && rows[last - 1].find("a= ") == std::string::npos) {
    --last;
  }
  std::string drawn;
  for (std::size_t row = last - (last > 0 ? 1 : 0); row < rows.size(); ++row) {
    drawn += rows[row];
  }
  if (last == 0 || drawn != line) {
    return ::testing::AssertionFailure()
           << "the line is not drawn whole at width " << width << ":\n"
           << rows_as_text(screen);
  }
  return ::testing::AssertionSuccess();
}

// A line wrapped over two rows at 40 columns, through resizes, on a screen that keeps its rows as
// xterm does or wraps its lines again as tmux does, and that answers the question where its
// cursor is or not. Each resize draws the line again in place, and never clears a row above the
// prompt. Where the screen does not answer, the rows to go up are a guess: the fewer of the two
// wrappings, exact when the screen kept its rows and was narrowed, or wrapped again and was
// widened; otherwise the line's first rows are left above its new drawing. The same where the
// cursor's column is the same on both kinds of screen, unless an earlier resize told which kind
// the screen is. A key typed just before the answer is kept, and an answer that comes too late
// does nothing to the line. A combining mark at the line's end stays on it through every drawing.
struct ResizeCase {
  const char* name;
  Resizing resizing;
  bool answers;
  std::vector<int> widths;
  bool shown_once;
  std::string key_before_answer;
  // What the environment says of the terminal: by default nothing.
  std::string named_in_the_environment = "TMUX";
  // Typed after 1 -3 2, and erased before Enter: a combining mark, written once each time the
  // line is drawn again with it.
  std::string mark = "";
};

void PrintTo(const ResizeCase& c, std::ostream* out) { *out << c.name; }

const Resizing keeps = Resizing::keeps_rows;
const Resizing wraps = Resizing::wraps_again;

const ResizeCase resize_cases[] = {
    {"keeping_answering_through_sizes", keeps, true, {30, 35, 45, 60, 0, 0, 25, 80, 40}, true, ""},
    {"keeping_answering_widened", keeps, true, {60}, true, ""},
    {"keeping_answering_narrowed", keeps, true, {25}, true, ""},
    {"wrapping_answering_through_sizes", wraps, true, {30, 50, 80, 40, 0, 25, 60, 40}, true, ""},
    {"wrapping_answering_widened", wraps, true, {60}, true, ""},
    {"wrapping_answering_narrowed", wraps, true, {25}, true, ""},
    {"keeping_silent_narrowed", keeps, false, {25, 17}, true, ""},
    {"keeping_silent_widened", keeps, false, {60, 80}, false, ""},
    {"wrapping_silent_widened", wraps, false, {60, 80}, true, ""},
    {"wrapping_silent_narrowed", wraps, false, {25, 17}, false, ""},
    {"wrapping_key_before_the_answer", wraps, true, {60}, true, "7"},
    {"keeping_key_before_the_answer", keeps, true, {25}, true, "7"},
    {"wrapping_answering_narrowed_then_widened", wraps, true, {25, 60}, true, ""},
    {"keeping_answering_narrowed_then_widened", keeps, true, {25, 60}, true, ""},
    {"wrapping_answering_narrowed_twice_then_widened", wraps, true, {25, 17, 80}, true, ""},
    {"keeping_answering_narrowed_twice_then_widened", keeps, true, {25, 17, 80}, true, ""},
    {"keeping_narrowed_then_widened_to_the_same_column", keeps, true, {25, 50}, true, ""},
    {"wrapping_narrowed_then_widened_to_the_same_column", wraps, true, {25, 50}, true, ""},
    {"wrapping_narrowed_twice_to_the_same_column", wraps, true, {25, 10, 60}, true, ""},
    {"keeping_narrowed_twice_to_the_same_column", keeps, true, {25, 10, 60}, true, ""},
    {"wrapping_first_narrowed_to_the_same_column", wraps, true, {20}, false, ""},
    {"wrapping_named_in_the_environment_narrowed_to_the_same_column",
     wraps,
     true,
     {20, 60},
     true,
     "",
     "TMUX=/tmp/tmux-1000/default,1,0"},
    {"keeping_with_a_combining_mark", keeps, true, {25, 60}, true, "", "TMUX", "\xcc\x81"},
    {"wrapping_with_a_combining_mark", wraps, true, {25, 60}, true, "", "TMUX", "\xcc\x81"},
};

// Waits for `part` to arrive `times` times over.
::testing::AssertionResult arrives_times(Terminal& terminal, const std::string& part, int times) {
  auto arrived = ::testing::AssertionSuccess();
  for (int time = 0; time < times && arrived; ++time) {
    arrived = arrives(terminal, part);
  }
  return arrived;
}

// The characters of UTF-8 `text`: its bytes that start one.
int characters_in(const std::string& text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  }));
}

class Resize : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(Resize, DrawsTheLineAgainBelowWhatWasWritten) {
  const ResizeCase& resize = GetParam();
  const termios before = starting_settings();
  Terminal terminal(QUADRATIC_PROGRAM,
                    {utf8_locale, xterm, resize.named_in_the_environment, "VTE_VERSION",
                     "KONSOLE_VERSION", "KITTY_WINDOW_ID"},
                    before);
  Shown shown{ScreenModel(24, 40, resize.resizing)};
  shown.answers = resize.answers;
  terminal.resize(24, 40);
  ASSERT_TRUE(at_first_coefficient(terminal, takes_single_keys));
  const std::string equation = std::string(44, '0') + "1 -3 2";
  std::string typed = equation + resize.mark;
  terminal.type(typed);
  ASSERT_TRUE(arrives(terminal, "1 -3 2"));
  // Once as typed, once in the line drawn again with it.
  ASSERT_TRUE(arrives_times(terminal, resize.mark, 2));
  shown.catch_up(terminal);
  ASSERT_TRUE(shows_the_line_once(shown.screen, "a= " + typed, 40));
  const std::vector<std::string> written = lines_above_prompt(shown.screen, 4);
  ASSERT_EQ(written.size(), 4U) << rows_as_text(shown.screen);
  std::string late_answer;
  int width = 40;
  for (const int next_width : resize.widths) {
    if (next_width == 0) {
      terminal.send_signal(SIGWINCH);
    } else {
      width = next_width;
      terminal.resize(24, static_cast<unsigned short>(width));
      shown.screen.resize(24, width);
    }
    ASSERT_TRUE(drawn_again(terminal, shown, resize.key_before_answer, late_answer))
        << "at width " << width;
    ASSERT_TRUE(arrives_times(terminal, resize.mark, 1)) << "at width " << width;
    if (shown.answers && typed.size() == equation.size() + resize.mark.size()) {
      typed += resize.key_before_answer;
    }
    shown.catch_up(terminal);
    EXPECT_EQ(lines_above_prompt(shown.screen, 4), written) << "at width " << width << ":\n"
                                                            << rows_as_text(shown.screen);
    if (resize.shown_once) {
      ASSERT_TRUE(shows_the_line_once(shown.screen, "a= " + typed, width)) << "at width " << width;
    } else {
      ASSERT_TRUE(shows_the_line_last(shown.screen, "a= " + typed, width)) << "at width " << width;
    }
  }
  if (!resize.answers) {
    // Asked once: a terminal that did not answer is not asked again.
    EXPECT_EQ(occurrences(terminal.screen(), cursor_question), 1U);
    ASSERT_FALSE(late_answer.empty()) << "the program did not ask where the cursor is";
  }
  terminal.type(late_answer +
                repeated(std::string(1, static_cast<char>(before.c_cc[VERASE])),
                         characters_in(typed.substr(equation.size()))) +
                "\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\n" + discriminant_and_answer_of_1_m3_2));
  ASSERT_TRUE(at_next_coefficient(terminal, takes_single_keys));
  ends_at_ctrl_d(terminal, before);
}

INSTANTIATE_TEST_SUITE_P(Redraw, Resize, ::testing::ValuesIn(resize_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// Keys typed while the editor waits for the terminal to say where its cursor is, on a terminal
// that never says: Enter ends the line, the next key is the pause's, and the equation after it
// the next reading's, in the order typed.
TEST(CursorQuestion, KeysTypedMeanwhileReachWhatReadsNext) {
  const termios before = starting_settings();
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, before);
  terminal.resize(24, 40);
  ASSERT_TRUE(at_first_coefficient(terminal, takes_single_keys));
  terminal.type(std::string(44, '0') + "1 -3 2");
  ASSERT_TRUE(arrives(terminal, "1 -3 2"));
  terminal.resize(24, 25);
  ASSERT_TRUE(arrives(terminal, cursor_question));
  terminal.type("\rk1 2 1\r");
  ASSERT_TRUE(arrives(terminal, discriminant_and_answer_of_1_m3_2));
  ASSERT_TRUE(arrives(terminal, pause_prompt));
  ASSERT_TRUE(arrives(terminal, "a= "));
  ASSERT_TRUE(arrives(terminal, "D= 0\r\nОтвет: x= -1\r\n"));
  ASSERT_TRUE(testing_support::pause_is_waiting(terminal));
  EXPECT_TRUE(terminal.stays_quiet(200ms)) << ::testing::PrintToString(terminal.unmatched());
  terminal.type("x");
  ASSERT_TRUE(ready_for_keys_after(terminal, "a= "));
  ends_at_ctrl_d(terminal, before);
}

// A terminal one column wide, where every character takes a row of its own: the line is echoed
// as typed and read as typed, also when edited there, where libedit, which takes a width below 2
// for 80, moves its cursor as on a wide screen. Narrowed to one column while a line is typed, a
// terminal that keeps its rows, with nothing in the environment naming one that wraps them again,
// shows the line drawn again once, below what was written before.
TEST(NarrowestTerminal, TakesTheLineAndShowsTheAnswer) {
  const termios before = starting_settings();
  Terminal terminal(
      QUADRATIC_PROGRAM,
      {utf8_locale, xterm, "TMUX", "VTE_VERSION", "KONSOLE_VERSION", "KITTY_WINDOW_ID"}, before);
  terminal.resize(24, 1);
  ASSERT_TRUE(at_first_coefficient(terminal, takes_single_keys));
  terminal.type("1 -3 2\r");
  ASSERT_TRUE(arrives(terminal, "1 -3 2\r\nb= c= \r\n" + discriminant_and_answer_of_1_m3_2));
  ASSERT_TRUE(at_next_coefficient(terminal, takes_single_keys));
  terminal.type("1 3 2" + repeated(left, 3) + "-\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\n" + discriminant_and_answer_of_1_m3_2));
  ASSERT_TRUE(at_next_coefficient(terminal, takes_single_keys));
  Shown shown;
  terminal.resize(24, 80);
  terminal.type("1 -3 2");
  ASSERT_TRUE(arrives(terminal, "1 -3 2"));
  shown.catch_up(terminal);
  const std::vector<std::string> written = lines_above_prompt(shown.screen, 4);
  terminal.resize(24, 1);
  shown.screen.resize(24, 1);
  std::string late_answer;
  ASSERT_TRUE(drawn_again(terminal, shown, "", late_answer));
  shown.catch_up(terminal);
  const std::vector<std::string> lines = shown.screen.lines();
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  EXPECT_EQ(lines_above_prompt(shown.screen, 4), written) << text;
  EXPECT_EQ(occurrences(text, "a="), 1U) << text;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "a= 1 -3 2"), lines.end()) << text;
  terminal.type("\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\n" + discriminant_and_answer_of_1_m3_2));
  ASSERT_TRUE(at_next_coefficient(terminal, takes_single_keys));
  ends_at_ctrl_d(terminal, before);
}

// A combining mark on a digit stays on the screen when a key before it draws the line again: the
// line shows once, with the mark, and the cursor stands after the key typed.
TEST(CombiningMark, StaysThroughAnEditBeforeIt) {
  const termios before = starting_settings();
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, xterm}, before);
  Shown shown;
  ASSERT_TRUE(at_first_coefficient(terminal, takes_single_keys));
  const std::string mark = "\xcc\x81";
  const std::string line = "1" + mark + " -3 2";
  terminal.type(line);
  ASSERT_TRUE(arrives(terminal, "a= " + line));
  terminal.type("\x01");
  ASSERT_TRUE(arrives(terminal, "a= " + line));
  terminal.type("9");
  // The line drawn with the mark, then over again up to the cursor.
  ASSERT_TRUE(arrives(terminal, "a= 9" + line));
  ASSERT_TRUE(arrives(terminal, "a= 9"));
  shown.catch_up(terminal);
  EXPECT_TRUE(shows_the_line_once(shown.screen, "a= 9" + line, 80));
  terminal.type("7");
  ASSERT_TRUE(arrives(terminal, "a= 97" + line));
  ASSERT_TRUE(arrives(terminal, "a= 97"));
  shown.catch_up(terminal);
  EXPECT_TRUE(shows_the_line_once(shown.screen, "a= 97" + line, 80));
  terminal.type(
      "\x05\x15"
      "1 -3 2\r");
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\n" + discriminant_and_answer_of_1_m3_2));
  ASSERT_TRUE(at_next_coefficient(terminal, takes_single_keys));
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
  ASSERT_TRUE(at_first_coefficient(terminal, takes_single_keys));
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
  ASSERT_TRUE(arrives(terminal, "\r\nb= c= \r\n" + discriminant_and_answer_of_1_m3_2));
  ASSERT_TRUE(at_next_coefficient(terminal, takes_single_keys));
  ends_at_ctrl_d(terminal, before);
}

INSTANTIATE_TEST_SUITE_P(Continues, ContinueWithoutStop, ::testing::ValuesIn(continue_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// Ctrl+D typed ahead ends the input at the reading it was typed for, with status 0: during the
// banner, after the key for its pause and a menu choice, while the terminal still takes its own
// line; and at a pause after an answer, together with the pause's key. Typed right after a line
// of the terminal's own, before the pause it comes to, it is that pause's key.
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
  ASSERT_TRUE(at_first_coefficient(terminal, takes_single_keys));
  terminal.type("1 -3 2\r");
  ASSERT_TRUE(arrives(terminal, discriminant_and_answer_of_1_m3_2));
  terminal.type(std::string("x") + end_of_input_key);
  ASSERT_TRUE(arrives(terminal, "a= "));
  ends_with_status_zero(terminal, before);
}

TEST(CtrlDTypedAhead, AfterALineOfTheTerminalsOwnIsThePausesKey) {
  const termios before = starting_settings();
  Terminal terminal(QUADRATIC_PROGRAM, {utf8_locale, "TERM"}, before);
  ASSERT_TRUE(at_first_coefficient(terminal, testing_support::any_settings));
  terminal.type("1 -3 2\r" + end_of_input_key);
  ASSERT_TRUE(arrives(terminal, answer_of_1_m3_2 + "\r\n\r\n" + pause_prompt));
  ASSERT_TRUE(arrives(terminal, "a= "));
  terminal.type(end_of_input_key);
  ends_with_status_zero(terminal, before);
}

}  // namespace
