#include "solver.h"

#include <string_view>

#include "arithmetic.h"
#include "console.h"

using console::operator""_cp1251;
using console::write_line;

namespace solver {

namespace {

// Each place that tells the two apart is a switch without a default, so that the compiler names
// every one of them (-Wswitch) when an answer is added.
enum class Answer { bare, worked };

void write_title(Answer answer) {
  switch (answer) {
    case Answer::bare:
      write_line("Только ответ"_cp1251);
      break;
    case Answer::worked:
      write_line("Ответ с решением"_cp1251);
      break;
  }
  write_line("Старший коэффициент `a`  Коэффициент при X `b`  Свободный член `c` "_cp1251);
  write_line("Формула: ax^2+bx+c"_cp1251);
  console::empty_line();
}

void reject_zero_a() {
  write_line("ERORR a не может быть равно 0"_cp1251);
  console::complaint_end();
}

void write_no_root() {
  write_line("Ответ:   НЕТ КОРНЕЙ   D<0"_cp1251);
  console::empty_line();
  console::empty_line();
}

void write_one_root_solution(float a, float b, const Solution& solution) {
  write_line("Решение:"_cp1251);
  console::write_text("x=-"_cp1251);
  console::write_number(b);
  console::write_text("/(2*"_cp1251);
  console::write_number(a);
  write_line(")"_cp1251);
  console::write_text("x=-"_cp1251);
  console::write_number(b);
  write_line("/"_cp1251, solution.two_a);
  if (b < 0) {
    console::write_text("x="_cp1251);
    console::write_number(solution.minus_b);
    write_line("/"_cp1251, solution.two_a);
  }
  write_line("x="_cp1251, solution.x);
}

void write_one_root(Answer answer, float a, float b, const Solution& solution) {
  switch (answer) {
    case Answer::bare:
      break;
    case Answer::worked:
      write_one_root_solution(a, b, solution);
      break;
  }
  write_line("Ответ: x= "_cp1251, solution.x);
}

// What the lines that work out one of the two roots have of their own.
struct RootSteps {
  std::string_view label;  // "x1" or "x2"
  std::string_view sign;   // "+" or "-"
  float numerator;
  float quotient;
};

// "x1=(", minus b, the sign, `word` and `value`, ")/(2*", a, ")": the root formula with the
// numbers put in.
void write_formula(const RootSteps& root, std::string_view word, float value, float a,
                   float minus_b) {
  console::write_text(root.label);
  console::write_text("=("_cp1251);
  console::write_number(minus_b);
  console::write_text(root.sign);
  console::write_text(word);
  console::write_number(value);
  console::write_text(")/(2*"_cp1251);
  console::write_number(a);
  write_line(")"_cp1251);
}

void write_root_steps(const RootSteps& root, float a, const Solution& solution) {
  write_formula(root, "корень:"_cp1251, solution.D, a, solution.minus_b);
  write_line("Корень дискриминанта равен: "_cp1251, solution.s);
  write_formula(root, ""_cp1251, solution.s, a, solution.minus_b);
  console::write_text(root.label);
  console::write_text("="_cp1251);
  console::write_number(root.numerator);
  write_line("/"_cp1251, solution.two_a);
  console::write_text(root.label);
  write_line("="_cp1251, root.quotient);
}

void write_two_roots_solution(float a, const Solution& solution) {
  write_line("Решение: "_cp1251);
  write_root_steps({"x1"_cp1251, "+"_cp1251, solution.plus_numerator, solution.x}, a, solution);
  write_line("--------------------"_cp1251);
  write_root_steps({"x2"_cp1251, "-"_cp1251, solution.minus_numerator, solution.x2}, a, solution);
  console::empty_line();
  write_line("Ответ:  x1= "_cp1251, solution.x);
  write_line("        x2= "_cp1251, solution.x2);
}

void write_two_roots(Answer answer, float a, const Solution& solution) {
  switch (answer) {
    case Answer::bare:
      write_line("Ответ: 1x= "_cp1251, solution.x);
      write_line("       2x= "_cp1251, solution.x2);
      break;
    case Answer::worked:
      write_two_roots_solution(a, solution);
      break;
  }
  console::empty_line();
  console::empty_line();
}

// One cycle, from the title to the pause and the clearing; false when a = 0 was rejected.
bool solve_once(Answer answer) {
  write_title(answer);
  float a = 0;
  float b = 0;
  float c = 0;
  console::write_text("a= "_cp1251);
  console::read_number(a);
  if (a == 0) {
    reject_zero_a();
    return false;
  }
  console::write_text("b= "_cp1251);
  console::read_number(b);
  console::write_text("c= "_cp1251);
  console::read_number(c);
  const Solution solution = solve(a, b, c);
  console::line_end();
  write_line("D= "_cp1251, solution.D);
  switch (solution.roots) {
    case Roots::none:
      write_no_root();
      break;
    case Roots::one:
      write_one_root(answer, a, b, solution);
      break;
    case Roots::two:
      write_two_roots(answer, a, solution);
      break;
  }
  console::pause_step();
  console::clear_step();
  return true;
}

// A rejected a starts the mode over, locale step included; the loop keeps nothing of the
// abandoned cycle, however many times that happens.
[[noreturn]] void run(Answer answer) {
  for (;;) {
    console::locale_step();
    while (solve_once(answer)) {
    }
  }
}

}  // namespace

void start() { run(Answer::bare); }

void start2() { run(Answer::worked); }

}  // namespace solver
