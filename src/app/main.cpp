// Solves quadratic equations by way of the discriminant: a banner, a menu of two modes, and the
// chosen mode for the rest of the run; or, with --notebook, the school notebook instead of all of
// them. Given other options, it answers them instead (options.cpp).
#include <chrono>
#include <cstdint>

#include "console.h"
#include "notebook.h"
#include "options.h"
#include "solver.h"

using console::operator""_cp1251;
using console::write_line;
using namespace std::chrono_literals;

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  const options::CommandLine command_line = options::answer_command_line(argc, argv);
  if (command_line.status) {
    return *command_line.status;
  }
  if (command_line.start == options::Start::notebook) {
    notebook::start();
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
