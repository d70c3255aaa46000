// The terminal tests' shared words: what a test waits for on a terminal, as an assertion that
// says what arrived instead; the screens of the program it waits for; the environment, the keys
// and the walks to the first reading.
#pragma once

#include <termios.h>

#include <gtest/gtest.h>

#include <string>

#include "locales.h"
#include "terminal.h"

namespace testing_support {

// The environment of most terminal tests: a UTF-8 screen, and a terminal kind whose cursor can
// move, so that the readings take their lines from the line editor.
inline const std::string utf8_locale = std::string("LC_ALL=") + c_utf8.name;
inline const std::string xterm = "TERM=xterm";

// Keys as the keyboard sends them.
inline const std::string end_of_input_key = "\x04";  // Ctrl+D
inline const std::string interrupt_key = "\x03";     // Ctrl+C
inline const std::string quit_key = "\x1c";          // Ctrl+Backslash
inline const std::string stop_key = "\x1a";          // Ctrl+Z
inline const std::string left = "\x1b[D";  // the left arrow, in the cursor keys' usual mode

// `keys` typed `times` times over.
inline std::string repeated(const std::string& keys, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) {
    all += keys;
  }
  return all;
}

// The start-up screen and the menu as a UTF-8 terminal shows them, with its CR LF line ends.
inline const std::string banner =
    "Вас приветствует программа по расчёту квадратных уровнений.\r\n"
    "Решение через дискриминант\r\n"
    "\r\n"
    "\r\n";
inline const std::string pause_prompt = "Для продолжения нажмите любую клавишу . . .";
inline const std::string menu =
    "Выберите режим\r\n"
    " 0.Закрыть программу\r\n"
    " 1.Только ответ\r\n"
    " 2.Ответ с решением\r\n";
inline const std::string menu_end = " 2.Ответ с решением\r\n";

// The answer to 1 -3 2 in the answer-only mode.
inline const std::string answer_of_1_m3_2 = "Ответ: 1x= 2\r\n       2x= 1\r\n";

// Waits until `text` arrives after everything matched so far.
inline ::testing::AssertionResult arrives(Terminal& terminal, const std::string& text) {
  if (terminal.wait_for(text)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "waited for " << ::testing::PrintToString(text) << "; what arrived after the last "
         << "text waited for: \"" << last_part(terminal.unmatched()) << '"'
         << (terminal.program_ended() ? "; the program has ended" : "");
}

// The settings a test's terminal starts with. Canonical mode makes no use of VMIN and VTIME, so
// uncommon values there show whether the program gives back every setting rather than only the
// modes it turned off.
inline termios starting_settings() {
  termios settings = fresh_terminal_settings();
  settings.c_cc[VMIN] = 3;
  settings.c_cc[VTIME] = 7;
  return settings;
}

// Whether the terminal is in the pause's single-key mode: no line to wait for, no echo.
inline bool pause_waits(const termios& settings) {
  return (settings.c_lflag & (ICANON | ECHO | IEXTEN)) == 0;
}

// Waits until `text` arrives and then until the terminal's settings meet `ready`: a key typed
// before the program has set the terminal up for it would meet the terminal in its usual modes
// and be echoed.
template <class Ready>
::testing::AssertionResult reaches(Terminal& terminal, const std::string& text, Ready ready) {
  const auto shown = arrives(terminal, text);
  if (!shown) {
    return shown;
  }
  if (!terminal.wait_for_settings(ready)) {
    return ::testing::AssertionFailure()
           << ::testing::PrintToString(text) << " arrived, but the terminal never took the "
           << "settings waited for: " << describe(terminal.settings());
  }
  return ::testing::AssertionSuccess();
}

// Whether the terminal takes keys one at a time, without echo: the pause, or the line editor.
inline bool takes_single_keys(const termios& settings) {
  return (settings.c_lflag & (ICANON | ECHO)) == 0;
}

// Whether the terminal is in its own line, as a person's shell leaves it: whole lines, echoed.
inline bool canonical_with_echo(const termios& settings) {
  return (settings.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO);
}

// Waits for `text` and then for the terminal to take single keys: a key typed before that would
// be echoed by the terminal itself, and then once more by the editor.
inline ::testing::AssertionResult ready_for_keys_after(Terminal& terminal,
                                                       const std::string& text) {
  return reaches(terminal, text, takes_single_keys);
}

// Any settings: the terminal's own line takes what is typed ahead as it is.
inline bool any_settings(const termios& /*settings*/) { return true; }

// Waits until the pause is on the screen and the program has switched the terminal to wait for
// a key.
inline ::testing::AssertionResult pause_is_waiting(Terminal& terminal,
                                                   const std::string& prompt = pause_prompt) {
  return reaches(terminal, prompt, pause_waits);
}

// Past the banner's pause and the menu, at the first "a= " of the answer-only mode; at the
// menu and at "a= " the terminal's settings are waited for until they meet `ready`.
template <class Ready>
::testing::AssertionResult at_first_coefficient(Terminal& terminal, Ready ready) {
  auto reached = pause_is_waiting(terminal);
  if (reached) {
    terminal.type("x");
    reached = reaches(terminal, menu_end, ready);
  }
  if (reached) {
    terminal.type("1\r");
    reached = reaches(terminal, "a= ", ready);
  }
  return reached;
}

// After an answer: one key at the pause, and the next cycle's "a= ", where the terminal's
// settings are waited for until they meet `ready`.
template <class Ready>
::testing::AssertionResult at_next_coefficient(Terminal& terminal, Ready ready) {
  auto reached = pause_is_waiting(terminal);
  if (reached) {
    terminal.type("x");
    reached = reaches(terminal, "a= ", ready);
  }
  return reached;
}

}  // namespace testing_support
