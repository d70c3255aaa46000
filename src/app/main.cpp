// Solves quadratic equations by way of the discriminant: a banner, a menu of two modes, and the
// chosen mode for the rest of the run. Given --help or --version, it answers that instead.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

#include "console.h"
#include "solver.h"

using console::operator""_cp1251;
using console::write_line;
using namespace std::chrono_literals;

namespace {

// The status of a command line the program does not know, as usage errors have it.
constexpr int usage_error = 2;

void show_banner() {
  write_line("Вас приветствует программа по расчёту квадратных уровнений."_cp1251);
  console::wait(400ms);
  write_line("Решение через дискриминант"_cp1251);
  console::wait(500ms);
  write_line(""_cp1251);
  console::empty_line();
  console::pause_step();
  console::clear_step();
}

void show_menu() {
  write_line("Выберите режим"_cp1251);
  write_line(" 0.Закрыть программу"_cp1251);
  write_line(" 1.Только ответ"_cp1251);
  write_line(" 2.Ответ с решением"_cp1251);
}

void report_no_mode(std::int32_t mode) {
  console::write_text("ERORR   нет режима: "_cp1251);
  console::write_integer(mode);
  write_line("!"_cp1251);
  console::complaint_end();
}

void show_help() {
  write_line("Использование: quadratic [--help | --version]"_cp1251);
  write_line("Решает квадратные уравнения a*x^2+b*x+c=0 через дискриминант."_cp1251);
  write_line("Без параметров программа начинает работу с приветствия, затем предлагает"_cp1251);
  write_line("выбрать режим: только ответ или ответ с решением."_cp1251);
  console::empty_line();
  write_line("  --help     вывести эту справку и выйти"_cp1251);
  write_line("  --version  вывести сведения о версии и выйти"_cp1251);
  console::empty_line();
  write_line("Подробное описание: man quadratic"_cp1251);
}

void show_version() {
  console::write_text("quadratic "_cp1251);
  write_line(QUADRATIC_VERSION ""_cp1251);
  write_line("Copyright (C) 2026 The quadratic developers"_cp1251);
  write_line("License Expat (MIT): free to use, copy, change and give away."_cp1251);
  write_line("There is NO WARRANTY, to the extent permitted by law."_cp1251);
}

// What the arguments ask for: the status to end with, once it is answered; nothing when there
// are none and the program starts as usual. Every argument must be an option the program
// knows; the first of them decides.
std::optional<int> answer_arguments(std::span<char* const> arguments) {
  if (arguments.empty()) {
    return std::nullopt;
  }
  for (const std::string_view argument : arguments) {
    if (argument != "--help" && argument != "--version") {
      console::error_line("quadratic: неизвестный параметр «"_cp1251, argument,
                          "»; справка: quadratic --help"_cp1251);
      return usage_error;
    }
  }
  console::locale_step();
  if (std::string_view(arguments.front()) == "--help") {
    show_help();
  } else {
    show_version();
  }
  return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  // A program may be started with no name in argv at all, and so with argc 0.
  const std::span<char* const> arguments =
      argc > 1 ? std::span<char* const>(argv + 1, argv + argc) : std::span<char* const>();
  if (const auto status = answer_arguments(arguments)) {
    return *status;
  }
  console::locale_step();
  show_banner();
  for (;;) {
    show_menu();
    std::int32_t mode = 0;
    console::read_integer(mode);
    if (mode == 0) {
      return 0;
    }
    console::clear_step();
    // Each mode runs for the rest of the program.
    switch (mode) {
      case 1:
        solver::start();
      case 2:
        solver::start2();
      default:
        report_no_mode(mode);
    }
  }
}
