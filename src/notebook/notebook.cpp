// The school notebook: an equation as a textbook writes it, or its coefficients, as a student
// types them, kept exactly, and each equation solved step by step in the notation of the school
// (exact.h), one after another, with an empty line between them, until the input ends.
//
// The first prompt takes either form. A line that holds the unknown or '=' (anything but numbers)
// is an equation, read whole. Otherwise the prompts a = , b = , c = ask for the coefficients in
// turn, and every number of a typed line fills the next of them, from one equation on to the
// next: a prompt is written only when a new line is to be read. A line "2 5 -3" typed at the first
// prompt answers all three, and its equation is solved at once, without the prompts b = and c = ,
// which that line has answered already.
//
// The title, the hint and the prompts are for a person at a terminal. From a pipe or a file only
// the solutions and the messages come out, so that a script gets its answers alone; a "?" typed
// there still gets the hint it asks for.
#include <algorithm>
#include <cstddef>
#include <optional>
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

// The most of a line that is kept: an equation of max_equation_characters, four bytes at most
// each, or three numbers of the kept word size. A longer line is too long without being read.
constexpr std::size_t kept_line_size = 3 * kept_word_size;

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

// The first prompt, which takes an equation or the coefficient a.
constexpr std::string_view first_prompt = "уравнение или a";

void show_hint() {
  console::write_utf8_line(
      "Уравнение — как в учебнике: 5x² = 9x + 2, x(x + 4) = 21, x²/3 − x/2 = 1 (степень и так: "
      "x^2)");
  console::write_utf8_line(
      "Или числа a, b, c: 5 -9 -2 — целые, 2,5 или 2.5, 1/3, 1e-3 (это 10⁻³), несколько в строке");
  console::write_utf8_line("Подсказка — ? или помощь, выход — выход, exit или q; конец — " +
                           std::string(console::end_of_input_keys()));
}

void show_title() {
  console::write_utf8_line(
      "Школьная тетрадь: квадратное уравнение ax² + bx + c = 0, точно и по шагам");
  show_hint();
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

// Where the reading is: the line it reads, and where its next word begins; whether that line has
// been started, so that the next number may still come from it, and no prompt is written before
// it; and whether the input ended within it.
struct Reading {
  std::string line;
  std::size_t next = 0;
  bool in_line = false;
  bool last_line = false;
  std::string word;
};

void write_prompt(std::string_view name) {
  if (!console::input_is_terminal()) {
    return;
  }
  console::start_line();
  console::write_utf8(std::string(name) + " = ");
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// What next_word found in the line.
enum class Word {
  taken,     // a word, in `word`
  too_long,  // a word of more than kept_word_size bytes: its first ones in `word`
  line_end   // the end of the line, before any word
};

// The next word of the line being read, kept to kept_word_size bytes: too_long beyond them, and
// line_end once the line has no more words.
Word next_word(Reading& reading, std::string& word) {
  const std::string& line = reading.line;
  std::size_t at = reading.next;
  while (at < line.size() && is_blank(line[at])) {
    ++at;
  }
  std::size_t end = at;
  while (end < line.size() && !is_blank(line[end])) {
    ++end;
  }
  reading.next = end;
  if (at == end) {
    return Word::line_end;
  }
  word.assign(line, at, std::min(end - at, kept_word_size));
  return end - at > kept_word_size ? Word::too_long : Word::taken;
}

// What the word just read is, as a number: its verdict; too_long for one beyond the kept size.
exact::Parsed parsed(Word found, const std::string& word) {
  if (found == Word::too_long) {
    return {Verdict::too_long, {}};
  }
  return exact::parse_number(word);
}

// A line of numbers alone holds nothing but digits, blanks and the signs numbers are written with
// (1,5 -2.5 1/3 1e-3 −1); anything else, the unknown or '=' above all, makes it an equation.
bool is_equation(std::string_view line) {
  const std::string_view minus = "−";
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line.substr(at).starts_with(minus)) {
      at += minus.size() - 1;
    } else if (!is_blank(line[at]) &&
               std::string_view("0123456789,./+-eE").find(line[at]) == std::string_view::npos) {
      return true;
    }
  }
  return false;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && is_blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// What a line asks of the notebook itself, rather than of an equation.
enum class Command { none, leave, hint };

Command command_of(std::string_view utf8) {
  const std::string_view word = trimmed(utf8);
  if (word == "выход" || word == "exit" || word == "q") {
    return Command::leave;
  }
  if (word == "?" || word == "помощь") {
    return Command::hint;
  }
  return Command::none;
}

std::string_view equation_problem(const exact::EquationReading& equation) {
  using exact::EquationProblem;
  switch (equation.problem) {
    case EquationProblem::unknown_character:
      return "Этот знак не читается: в уравнении бывают числа, одна буква, + − · / ^ ² ³, скобки "
             "и =.";
    case EquationProblem::expected_operand:
      return "Здесь нужно число, буква или скобка.";
    case EquationProblem::missing_sign:
      return "Перед числом нужен знак действия: пишут 2x, а не x2.";
    case EquationProblem::unbalanced_bracket:
      return "Скобка без пары.";
    case EquationProblem::two_equals:
      return "Второй знак =: в уравнении он один.";
    case EquationProblem::empty_side:
      return "Пустая часть уравнения: по обе стороны от = нужно выражение.";
    case EquationProblem::two_letters:
      return "Вторая буква: неизвестное в уравнении одно.";
    case EquationProblem::reserved_letter:
      return "Буквы a, b, c, D, k, i и e заняты в решении: обозначьте неизвестное другой буквой, "
             "например x.";
    case EquationProblem::unknown_in_denominator:
      return "Неизвестное в знаменателе: делить можно только на число.";
    case EquationProblem::unknown_in_exponent:
      return "Неизвестное в показателе степени: показатель — целое число от 0 до 10.";
    case EquationProblem::unknown_under_root:
      return "Неизвестное под корнем: такое уравнение уже не квадратное.";
    case EquationProblem::root_of_number:
      return "Корень здесь не читается: числа в уравнении — целые, десятичные дроби и дроби.";
    case EquationProblem::bad_exponent:
      return "Показатель степени — целое число от 0 до 10.";
    case EquationProblem::power_too_large:
      return "Слишком большая степень: показатель — до 10.";
    case EquationProblem::power_of_power:
      return "Степень степени: поставьте скобки, например (x²)³.";
    case EquationProblem::division_by_zero:
      return "Деление на ноль: на ноль делить нельзя.";
    case EquationProblem::too_complex:
      return "Слишком много работы, чтобы раскрыть скобки: упростите уравнение.";
    case EquationProblem::number_not_read:
      switch (equation.verdict) {
        case Verdict::zero_denominator:
          return "Знаменатель равен нулю: на ноль делить нельзя.";
        case Verdict::too_long:
          return "Слишком длинное число: можно до 10 000 цифр во всей записи числа, считая "
                 "порядок и обе части дроби.";
        case Verdict::exponent_too_large:
          return "Слишком большой порядок: можно от −10 000 до 10 000.";
        case Verdict::number:
        case Verdict::not_a_number:
          return "Не число.";
      }
      return "Не число.";
    case EquationProblem::none:
    case EquationProblem::too_long:
    case EquationProblem::degree_above_two:
      return "";
  }
  return "";
}

// The degree as the message names it: «третьей степени».
std::string degree_name(unsigned degree) {
  static constexpr std::string_view names[] = {"третьей", "четвёртой", "пятой",   "шестой",
                                               "седьмой", "восьмой",   "девятой", "десятой"};
  if (degree >= 3 && degree - 3 < std::size(names)) {
    return std::string(names[degree - 3]) + " степени";
  }
  return "степени " + std::to_string(degree);
}

void report_equation(const exact::EquationReading& equation, std::string_view utf8) {
  console::start_line();
  if (equation.problem == exact::EquationProblem::too_long) {
    console::write_utf8_line("Слишком длинное уравнение: можно до " +
                             grouped(exact::max_equation_characters) + " знаков.");
    return;
  }
  if (equation.problem == exact::EquationProblem::degree_above_two) {
    console::write_utf8_line("Это уравнение " + degree_name(equation.degree) +
                             ", а не квадратное.");
  } else {
    console::write_utf8_line(std::string(equation_problem(equation)));
  }
  console::write_utf8_marked(utf8, equation.position);
}

void show_lines(const std::vector<std::string>& lines) {
  console::start_line();
  for (const std::string& line : lines) {
    console::write_utf8_line(line);
  }
  console::write_utf8_line("");
}

void solve_equation(std::string_view utf8) {
  const exact::EquationReading equation = exact::read_equation(utf8);
  if (equation.problem != exact::EquationProblem::none) {
    report_equation(equation, utf8);
    return;
  }
  show_lines(exact::equation_solution_lines(equation));
}

// The end of the input ends the notebook; within an equation, after a line that says what it
// lacks, so that a half-typed equation is not left in silence.
[[noreturn]] void end_of_input(std::string_view name) {
  if (name != first_prompt) {
    console::start_line();
    console::write_utf8_line(std::string("Уравнение не дописано: нет ") +
                             (name == "b" ? "b и c" : "c") + ".");
  }
  console::end_notebook();
}

// Reads a new line at the prompt `name`. False when the line has been dealt with already: a
// command, an equation at the first prompt, or a line too long; true when its words are to be
// read as coefficients.
bool take_line(std::string_view name, Reading& reading) {
  write_prompt(name);
  const console::Line found = console::read_line(reading.line, kept_line_size);
  if (found == console::Line::ended) {
    end_of_input(name);
  }
  if (found == console::Line::too_long) {
    console::start_line();
    console::write_utf8_line("Слишком длинная строка: в уравнении можно до " +
                             grouped(exact::max_equation_characters) + " знаков.");
    return false;
  }
  const std::string utf8 = console::typed_in_utf8(reading.line);
  switch (command_of(utf8)) {
    case Command::leave:
      console::end_notebook();
    case Command::hint:
      console::start_line();
      show_hint();
      return false;
    case Command::none:
      break;
  }
  if (name == first_prompt && is_equation(reading.line)) {
    solve_equation(utf8);
    return false;
  }
  reading.next = 0;
  reading.in_line = true;
  reading.last_line = found == console::Line::unended;
  return true;
}

// Reads the next coefficient, at the prompt `name` when a new line is to be read. A word that is
// no number gets its line, the rest of its line is dropped, and the prompt comes again. Nothing
// when the line typed at the first prompt was an equation, solved already, or asked for the hint.
std::optional<Coefficient> read_coefficient(std::string_view name, Reading& reading) {
  for (;;) {
    if (!reading.in_line && !take_line(name, reading)) {
      if (name == first_prompt) {
        return std::nullopt;
      }
      continue;
    }
    const Word found = next_word(reading, reading.word);
    if (found == Word::line_end) {
      if (reading.last_line) {
        end_of_input(name);
      }
      reading.in_line = false;
      continue;
    }
    exact::Parsed number = parsed(found, reading.word);
    if (number.verdict == Verdict::number) {
      return std::move(number.coefficient);
    }
    report(number.verdict, reading.word);
    reading.in_line = false;
  }
}

}  // namespace

void start() {
  console::notebook_step();
  if (console::input_is_terminal()) {
    show_title();
    console::write_utf8_line("");
  }
  Reading reading;
  for (;;) {
    const std::optional<Coefficient> a = read_coefficient(first_prompt, reading);
    if (!a) {
      continue;
    }
    const std::optional<Coefficient> b = read_coefficient("b", reading);
    const std::optional<Coefficient> c = read_coefficient("c", reading);
    show_lines(exact::solution_lines(*a, *b, *c));
  }
}

}  // namespace notebook
