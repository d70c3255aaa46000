#include "solver.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "console.h"

using console::operator""_cp1251;
using console::write_line;

namespace solver {

namespace {

// Intermediate results are carried in x87 extended precision (a 64-bit significand), in which
// b*b, 4*a*c, -b and a+a of single-precision values are exact; the discriminant, the square root
// and the roots are rounded to single precision only where they are stored or written. Where
// long double is not that format, double is the nearest substitute: the products stay exact.
using extended =
    std::conditional_t<std::numeric_limits<long double>::digits == 64, long double, double>;
static_assert(std::numeric_limits<extended>::digits >= 53);
#ifdef QUADRATIC_NEEDS_EXTENDED
// The Windows build (mingw-w64 on x86-64) has the x87 format, and must not lose it unnoticed.
static_assert(std::numeric_limits<long double>::digits == 64,
              "this build must give long double a 64-bit significand");
#endif

enum class Answer { bare, worked };

float single(extended value) { return static_cast<float>(value); }

extended twice(float a) { return extended{a} + extended{a}; }

// The numerators of the two roots: -b + s and -b - s.
extended plus_root_numerator(float b, float s) { return extended{s} - extended{b}; }
extended minus_root_numerator(float b, float s) { return -extended{b} - extended{s}; }

float discriminant(float a, float b, float c) {
  const extended b_squared = extended{b} * extended{b};
  const extended four_a_c = (4 * extended{a}) * extended{c};
  return single(b_squared - four_a_c);
}

float square_root(float d) { return single(std::sqrt(extended{d})); }

void write_title(Answer answer) {
  write_line(answer == Answer::bare ? "Только ответ"_cp1251 : "Ответ с решением"_cp1251);
  write_line("Старший коэффициент `a`  Коэффициент при X `b`  Свободный член `c` "_cp1251);
  write_line("Формула: ax^2+bx+c"_cp1251);
  console::empty_line();
}

void reject_zero_a() {
  write_line("ERORR a не может быть равно 0"_cp1251);
  console::empty_line();
  console::empty_line();
  console::pause_step();
  console::clear_step();
}

void write_no_root() {
  write_line("Ответ:   НЕТ КОРНЕЙ   D<0"_cp1251);
  console::empty_line();
  console::empty_line();
}

void write_one_root_solution(float a, float b, float x) {
  const float two_a = single(twice(a));
  write_line("Решение:"_cp1251);
  console::write_text("x=-"_cp1251);
  console::write_number(b);
  console::write_text("/(2*"_cp1251);
  console::write_number(a);
  write_line(")"_cp1251);
  console::write_text("x=-"_cp1251);
  console::write_number(b);
  write_line("/"_cp1251, two_a);
  if (b < 0) {
    console::write_text("x="_cp1251);
    console::write_number(-b);
    write_line("/"_cp1251, two_a);
  }
  write_line("x="_cp1251, x);
}

void write_one_root(Answer answer, float a, float b) {
  const float x = single(-extended{b} / twice(a));
  if (answer == Answer::worked) {
    write_one_root_solution(a, b, x);
  }
  write_line("Ответ: x= "_cp1251, x);
}

// "x1=(", minus b, the sign, `word` and `value`, ")/(2*", a, ")": the root formula with the
// numbers put in.
void write_formula(std::string_view label, std::string_view sign, std::string_view word,
                   float value, float a, float b) {
  console::write_text(label);
  console::write_text("=("_cp1251);
  console::write_number(-b);
  console::write_text(sign);
  console::write_text(word);
  console::write_number(value);
  console::write_text(")/(2*"_cp1251);
  console::write_number(a);
  write_line(")"_cp1251);
}

// The lines that work out one of the two roots; `sign` is "+" or "-".
void write_root_steps(std::string_view label, std::string_view sign, float a, float b, float d,
                      float s, float numerator, float two_a, float root) {
  write_formula(label, sign, "корень:"_cp1251, d, a, b);
  write_line("Корень дискриминанта равен: "_cp1251, s);
  write_formula(label, sign, ""_cp1251, s, a, b);
  console::write_text(label);
  console::write_text("="_cp1251);
  console::write_number(numerator);
  write_line("/"_cp1251, two_a);
  console::write_text(label);
  write_line("="_cp1251, root);
}

void write_two_roots(Answer answer, float a, float b, float d) {
  const float s = square_root(d);
  const extended plus_numerator = plus_root_numerator(b, s);
  const extended minus_numerator = minus_root_numerator(b, s);
  // Each quotient divides the unrounded numerator by the unrounded a + a.
  const float x = single(plus_numerator / twice(a));
  const float x2 = single(minus_numerator / twice(a));
  if (answer == Answer::bare) {
    write_line("Ответ: 1x= "_cp1251, x);
    write_line("       2x= "_cp1251, x2);
  } else {
    const float two_a = single(twice(a));
    write_line("Решение: "_cp1251);
    write_root_steps("x1"_cp1251, "+"_cp1251, a, b, d, s, single(plus_numerator), two_a, x);
    write_line("--------------------"_cp1251);
    write_root_steps("x2"_cp1251, "-"_cp1251, a, b, d, s, single(minus_numerator), two_a, x2);
    console::empty_line();
    write_line("Ответ:  x1= "_cp1251, x);
    write_line("        x2= "_cp1251, x2);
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
  const float D = discriminant(a, b, c);
  console::line_end();
  write_line("D= "_cp1251, D);
  if (D < 0) {
    write_no_root();
  } else if (D == 0) {
    write_one_root(answer, a, b);
  } else {
    write_two_roots(answer, a, b, D);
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
