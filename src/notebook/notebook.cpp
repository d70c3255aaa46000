// The school notebook: the coefficients as a student types them, kept exactly, and each equation
// solved step by step in the notation of the school (exact.h), one after another, with an empty
// line between them, until the input ends.
//
// The prompts a = , b = , c = ask for the coefficients in turn, and every number of a typed line
// fills the next of them, from one equation on to the next: a prompt is written only when a new
// line is to be read. A line "2 5 -3" typed at a = answers all three, and its equation is solved
// at once, without the prompts b = and c = , which that line has answered already.
#include <cstddef>
#include <string>
#include <string_view>

#include "console.h"
#include "exact.h"
#include "notebook.h"

namespace notebook {

namespace {

using exact::Coefficient;
using exact::Verdict;

// The most of a word that is kept to be read as a number: far more than the longest number
// within the limits, so that parse_number finds a number beyond them too_long itself, and a
// longer word is too long without being read.
constexpr std::size_t kept_word_size = 2 * exact::max_digits + 64;

// The beginning of a word too long to be shown whole, as the message about it names it.
constexpr std::size_t shown_beginning_size = 20;

// A count as a Russian text writes it, in groups of three digits: 10 000.
std::string grouped(unsigned long count) {
  std::string digits = std::to_string(count);
  if (digits.size() <= 4) {
    return digits;
  }
  for (auto at = digits.size(); at > 3; at -= 3) {
    digits.insert(at - 3, " ");
  }
  return digits;
}

void show_title() {
  console::write_utf8_line(
      "Школьная тетрадь: квадратное уравнение ax² + bx + c = 0, точно и по шагам");
  console::write_utf8_line("Числа: 2,5 или 2.5, 1/3, 1e-3 = 10⁻³, несколько в строке; конец — " +
                           std::string(console::end_of_input_keys()));
}

void report_not_a_number(std::string_view word) {
  console::write_utf8_line_naming("Не число: «", word,
                                  "». Вводите целое число, 2,5 или 2.5, 1/3 или 1e-3.");
}

void report_zero_denominator(std::string_view word) {
  console::write_utf8_line_naming("Знаменатель равен нулю: «", word, "». На ноль делить нельзя.");
}

void report_too_long(std::string_view word) {
  const bool cut = word.size() > shown_beginning_size;
  console::write_utf8_line_naming("Слишком длинное число: «", word.substr(0, shown_beginning_size),
                                  std::string(cut ? "...»" : "»") + ". Можно до " +
                                      grouped(exact::max_digits) +
                                      " цифр во всей записи числа, считая порядок и обе "
                                      "части дроби.");
}

void report_exponent_too_large(std::string_view word) {
  const bool cut = word.size() > shown_beginning_size;
  console::write_utf8_line_naming(
      "Слишком большой порядок: «", word.substr(0, shown_beginning_size),
      std::string(cut ? "...»" : "»") + ". Можно от −" + grouped(exact::max_exponent) + " до " +
          grouped(exact::max_exponent) + ".");
}

void report(Verdict verdict, std::string_view word) {
  console::start_line();
  switch (verdict) {
    case Verdict::zero_denominator:
      report_zero_denominator(word);
      return;
    case Verdict::too_long:
      report_too_long(word);
      return;
    case Verdict::exponent_too_large:
      report_exponent_too_large(word);
      return;
    case Verdict::number:
    case Verdict::not_a_number:
      report_not_a_number(word);
      return;
  }
}

// Where the reading is: whether the line it reads has been started, so that the next number may
// still come from it, and no prompt is written before it.
struct Reading {
  bool in_line = false;
  std::string word;
};

void write_prompt(std::string_view name) {
  console::start_line();
  console::write_utf8(std::string(name) + " = ");
}

// The end of the input ends the notebook; within an equation, after a line that says what it
// lacks, so that a half-typed equation is not left in silence.
[[noreturn]] void end_of_input(std::string_view name) {
  if (name != "a") {
    console::start_line();
    console::write_utf8_line(std::string("Уравнение не дописано: нет ") +
                             (name == "b" ? "b и c" : "c") + ".");
  }
  console::end_notebook();
}

// What the word just read is, as a number: its verdict; too_long for one beyond the kept size.
exact::Parsed parsed(console::Word found, const std::string& word) {
  if (found == console::Word::too_long) {
    return {Verdict::too_long, {}};
  }
  return exact::parse_number(word);
}

// Reads the next coefficient, at the prompt `name` when a new line is to be read. A word that is
// no number gets its line, the rest of its line is dropped, and the prompt comes again.
Coefficient read_coefficient(std::string_view name, Reading& reading) {
  for (;;) {
    if (!reading.in_line) {
      write_prompt(name);
      reading.in_line = true;
    }
    const console::Word found = console::read_word(reading.word, kept_word_size);
    if (found == console::Word::ended) {
      end_of_input(name);
    }
    if (found == console::Word::line_end) {
      reading.in_line = false;
      continue;
    }
    exact::Parsed number = parsed(found, reading.word);
    if (number.verdict == Verdict::number) {
      return std::move(number.coefficient);
    }
    report(number.verdict, reading.word);
    console::discard_line();
    reading.in_line = false;
  }
}

void show_solution(const Coefficient& a, const Coefficient& b, const Coefficient& c) {
  console::start_line();
  for (const std::string& line : exact::solution_lines(a, b, c)) {
    console::write_utf8_line(line);
  }
  console::write_utf8_line("");
}

}  // namespace

void start() {
  console::notebook_step();
  show_title();
  console::write_utf8_line("");
  Reading reading;
  for (;;) {
    const Coefficient a = read_coefficient("a", reading);
    const Coefficient b = read_coefficient("b", reading);
    const Coefficient c = read_coefficient("c", reading);
    show_solution(a, b, c);
  }
}

}  // namespace notebook
