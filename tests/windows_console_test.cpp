// quadratic.exe on a console: wine gives a program started from a terminal a console, which it
// shows on the terminal in the terminal's codeset. Whatever the locale, the Russian texts must
// arrive readable, because they are written to the console as UTF-16 rather than as bytes of a
// code page. QUADRATIC_COMMAND names the command (wine and the exe); scripts/test-windows runs
// this.
#include <termios.h>

#include <gtest/gtest.h>

#include <string>

#include "process.h"
#include "terminal.h"
#include "terminal_assertions.h"

namespace {

using testing_support::arrives;
using testing_support::Terminal;

class WindowsConsole : public ::testing::TestWithParam<const char*> {};

// The console redraws lines with escape sequences of its own, and drops the blanks at their
// ends, so each line is looked for as far as its last letter.
TEST_P(WindowsConsole, ShowsRussianUnderTheLocale) {
  const auto command = testing_support::program_command("");
  ASSERT_FALSE(command.front().empty()) << "QUADRATIC_COMMAND names the program under wine";
  Terminal terminal(testing_support::Launch(command, {std::string("LC_ALL=") + GetParam()}),
                    testing_support::fresh_terminal_settings());
  ASSERT_TRUE(arrives(terminal, "Вас приветствует программа по расчёту квадратных уровнений."));
  ASSERT_TRUE(arrives(terminal, "Решение через дискриминант"));
  // The command processor's pause, whose prompt is wine's own: the key comes once it waits, when
  // wine's console has taken the terminal out of canonical mode to read keys one by one.
  ASSERT_TRUE(terminal.wait_for_settings([](const termios& settings) {
    return (settings.c_lflag & ICANON) == 0;
  })) << "the pause never read the terminal: "
      << testing_support::describe(terminal.settings());
  terminal.type("x");
  for (const char* line :
       {"Выберите режим", " 0.Закрыть программу", " 1.Только ответ", " 2.Ответ с решением"}) {
    ASSERT_TRUE(arrives(terminal, line));
  }
  terminal.type("2\r");
  ASSERT_TRUE(arrives(terminal, "Ответ с решением"));
  ASSERT_TRUE(arrives(terminal, "Старший коэффициент `a`  Коэффициент при X `b`  Свободный член"));
  ASSERT_TRUE(arrives(terminal, "a="));
  terminal.type("1 -3 2\r");
  for (const char* line :
       {"D= 1", "x1=(3+корень:1)/(2*1)", "Корень дискриминанта равен: 1", "x1=4/2", "x1=2",
        "--------------------", "x2=(3-корень:1)/(2*1)", "Ответ:  x1= 2", "        x2= 1"}) {
    ASSERT_TRUE(arrives(terminal, line));
  }
}

// The usage, asked for as Windows users ask, and a refusal on standard error: both on the
// console in Russian, and the usage names the README beside the exe, not man.
TEST_P(WindowsConsole, ShowsTheUsageAndARefusalInRussian) {
  const auto command = testing_support::program_command("");
  ASSERT_FALSE(command.front().empty()) << "QUADRATIC_COMMAND names the program under wine";
  const testing_support::Environment locale = {std::string("LC_ALL=") + GetParam()};
  {
    auto words = command;
    words.emplace_back("/?");
    Terminal terminal(testing_support::Launch(words, locale),
                      testing_support::fresh_terminal_settings());
    ASSERT_TRUE(arrives(terminal, "Использование: quadratic [--notebook | --help | --version]"));
    ASSERT_TRUE(arrives(terminal, "Подробное описание: README.txt"));
    EXPECT_EQ(terminal.wait_for_exit().exit_status, 0);
  }
  {
    auto words = command;
    words.emplace_back("-x");
    Terminal terminal(testing_support::Launch(words, locale),
                      testing_support::fresh_terminal_settings());
    // The argument goes to the console by a write of its own, which wine's console sets apart
    // with escape sequences.
    for (const char* piece :
         {"quadratic: неизвестный параметр «", "-x", "»; справка: quadratic --help"}) {
      ASSERT_TRUE(arrives(terminal, piece));
    }
    EXPECT_EQ(terminal.wait_for_exit().exit_status, 2);
  }
}

// The notebook on the console: UTF-16 has every sign, so none of them is plain text there, and
// the hint names the console's own end of the input, Ctrl+Z and Enter.
TEST_P(WindowsConsole, NotebookShowsEverySign) {
  auto command = testing_support::program_command("");
  ASSERT_FALSE(command.front().empty()) << "QUADRATIC_COMMAND names the program under wine";
  command.emplace_back("--notebook");
  Terminal terminal(testing_support::Launch(command, {std::string("LC_ALL=") + GetParam()}),
                    testing_support::fresh_terminal_settings());
  ASSERT_TRUE(arrives(terminal, "Школьная тетрадь: квадратное уравнение ax² + bx + c = 0"));
  ASSERT_TRUE(arrives(terminal, "конец — Ctrl+Z, Enter"));
  ASSERT_TRUE(arrives(terminal, "a ="));
  // Typed once wine's console reads the terminal key by key, so that Enter arrives as its CR
  // rather than as the LF the terminal's own line would make of it.
  ASSERT_TRUE(terminal.wait_for_settings([](const termios& settings) {
    return (settings.c_lflag & ICANON) == 0;
  })) << "the console never read the terminal: "
      << testing_support::describe(terminal.settings());
  terminal.type("1 -4,2 4,41\r");
  for (const char* line :
       {"x² − 4,2x + 4,41 = 0", "D₁ = k² − ac = (−210)² − 100·441 = 44100 − 44100 = 0",
        "x₁ + x₂ = 2,1 + 2,1 = 4,2 = −b/a ✓", "Ответ: x = 2,1.", "a ="}) {
    ASSERT_TRUE(arrives(terminal, line));
  }
  // Wine's console reads Ctrl+Z and Enter as an empty line, where a Windows console ends the
  // input; closing the terminal ends the program instead.
  terminal.hang_up();
  EXPECT_TRUE(terminal.wait_for_exit().ended);
}

INSTANTIATE_TEST_SUITE_P(Locales, WindowsConsole,
                         ::testing::Values("ru_RU.UTF-8", "C.UTF-8", "en_US.UTF-8"),
                         [](const auto& test) {
                           std::string name = test.param;
                           for (char& c : name) {
                             if (c == '.' || c == '-') {
                               c = '_';
                             }
                           }
                           return name;
                         });

}  // namespace
