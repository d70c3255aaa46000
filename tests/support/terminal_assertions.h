// What a test waits for on a terminal, as an assertion that says what arrived instead, and the
// screens of the program it waits for.
#pragma once

#include <termios.h>

#include <gtest/gtest.h>

#include <string>

#include "terminal.h"

namespace testing_support {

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

// Waits until the pause is on the screen and the program has switched the terminal to wait for
// a key: a key sent earlier would meet the terminal in its usual modes and be echoed.
inline ::testing::AssertionResult pause_is_waiting(Terminal& terminal,
                                                   const std::string& prompt = pause_prompt) {
  const auto shown = arrives(terminal, prompt);
  if (!shown) {
    return shown;
  }
  if (!terminal.wait_for_settings(pause_waits)) {
    return ::testing::AssertionFailure()
           << "the pause prompt arrived, but the terminal never left canonical mode with echo: "
           << describe(terminal.settings());
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
