// The reading of an equation as a textbook writes it, into a polynomial of exact rationals, and
// the school's first steps that bring it to a·x² + b·x + c = 0.
//
// The reading is a recursive descent over the tokens of the line: a side is a sum of terms, a
// term a product (or quotient) of powers, a power one of a number, the unknown or a bracket. Each
// part gives its value as a polynomial and its text as the steps write it, so that the equation
// as read comes out with its spacing and signs normalised. Opening brackets can cost far more than
// the line is long ((x + 1)^10 nested ten times); every product is charged to a budget, the
// degree of what is kept is bounded, and so is the nesting of brackets.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exact_parts.h"

namespace exact {

namespace {

using boost::multiprecision::denominator;
using boost::multiprecision::numerator;

// The products' budget: the sum over every product of two coefficients of the square of their
// sizes together, in 64-bit words, which bounds the multiplication and the gcd that keeps the
// rational in lowest terms. A line of 10,000 characters within it is read in milliseconds.
constexpr long long product_budget = 2'000'000;
// The degree any part of the equation may reach before like terms cancel ((x + 1)³ − x³): that of
// the highest power typed, so that every step, which writes the parts out, reads again.
constexpr std::size_t max_part_degree = max_power;
constexpr int max_bracket_depth = 100;

// Letters that the worked solution gives a meaning of its own: the coefficients, the
// discriminant, half of b, the imaginary unit, and the exponent of a number (1e-3).
constexpr std::string_view reserved_letters = "abcDikeE";

enum class Kind {
  number,
  letter,
  plus,
  minus,
  times,
  divide,
  caret,
  superscript,
  open,
  close,
  equals,
  end
};

struct Token {
  Kind kind = Kind::end;
  std::size_t start = 0;
  std::size_t end = 0;
};

// A problem found while reading, thrown to the top of the descent.
struct Failure {
  EquationProblem problem;
  std::size_t position;
  Verdict verdict = Verdict::number;
};

[[noreturn]] void fail(EquationProblem problem, std::size_t position) {
  throw Failure{problem, position};
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_latin(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool digit_at(std::string_view text, std::size_t at) {
  return at < text.size() && is_digit(text[at]);
}

// The signs of several bytes, with the kind of token each is.
struct Sign {
  std::string_view bytes;
  Kind kind;
};
constexpr Sign wide_signs[] = {
    {"−", Kind::minus}, {"·", Kind::times}, {"×", Kind::times}, {"х", Kind::letter},  // Cyrillic
};

// The superscript digits, ⁰ to ⁹, of a power as the steps write it (x², x⁴).
constexpr std::string_view superscript_digits[] = {"⁰", "¹", "²", "³", "⁴",
                                                   "⁵", "⁶", "⁷", "⁸", "⁹"};

// The superscript digit at `at`: its value, or -1; `size` is its size in bytes.
int superscript_digit(std::string_view text, std::size_t at, std::size_t& size) {
  for (std::size_t d = 0; d < std::size(superscript_digits); ++d) {
    if (text.substr(at).starts_with(superscript_digits[d])) {
      size = superscript_digits[d].size();
      return static_cast<int>(d);
    }
  }
  return -1;
}

// The end of a run of superscript digits at `at`, or `at` for none.
std::size_t superscript_end(std::string_view text, std::size_t at) {
  std::size_t size = 0;
  while (superscript_digit(text, at, size) >= 0) {
    at += size;
  }
  return at;
}

Kind single_byte_kind(char c) {
  switch (c) {
    case '+':
      return Kind::plus;
    case '-':
      return Kind::minus;
    case '*':
      return Kind::times;
    case '/':
      return Kind::divide;
    case '^':
      return Kind::caret;
    case '(':
      return Kind::open;
    case ')':
      return Kind::close;
    case '=':
      return Kind::equals;
    default:
      return Kind::end;
  }
}

// The end of the sign (+ - −) of an exponent at `at`, or `at` when there is none.
std::size_t after_exponent_sign(std::string_view text, std::size_t at) {
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    return at + 1;
  }
  if (text.substr(at).starts_with("−")) {
    return at + std::string_view("−").size();
  }
  return at;
}

// The end of a number at `start`, as parse_number reads one: digits, a decimal part after ',' or
// '.', an exponent (e-3), or for an integer a denominator (1/3) unless `divided`: after a '/'
// the divisions go from left to right, x/4/4 being (x/4)/4.
std::size_t number_end(std::string_view text, std::size_t start, bool divided) {
  std::size_t at = start;
  while (digit_at(text, at)) {
    ++at;
  }
  bool whole = true;
  if (at < text.size() && (text[at] == ',' || text[at] == '.') && digit_at(text, at + 1)) {
    whole = false;
    for (++at; digit_at(text, at); ++at) {
    }
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    const std::size_t digits = after_exponent_sign(text, at + 1);
    if (digit_at(text, digits)) {
      whole = false;
      for (at = digits; digit_at(text, at); ++at) {
      }
    }
  }
  if (whole && !divided && at < text.size() && text[at] == '/' && digit_at(text, at + 1)) {
    for (++at; digit_at(text, at); ++at) {
    }
  }
  return at;
}

bool starts_number(std::string_view text, std::size_t at) {
  return is_digit(text[at]) || ((text[at] == ',' || text[at] == '.') && digit_at(text, at + 1));
}

// The number of a power after ^: a whole number, and never a fraction (x^2/3 is x²/3); with a
// decimal part (x^2,5) it is taken whole, to be refused as a power.
Token power_digits(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (digit_at(text, end)) {
    ++end;
  }
  if (end < text.size() && (text[end] == ',' || text[end] == '.') && digit_at(text, end + 1)) {
    for (++end; digit_at(text, end); ++end) {
    }
  }
  return {Kind::number, at, end};
}

// A root, as the steps write it (√) or as a codeset without √ does (sqrt).
constexpr std::string_view root_signs[] = {"√", "sqrt"};

std::size_t root_sign_end(std::string_view text, std::size_t at) {
  for (const std::string_view sign : root_signs) {
    if (text.substr(at).starts_with(sign)) {
      return at + sign.size();
    }
  }
  return at;
}

bool starts_letter(std::string_view text, std::size_t at) {
  return at < text.size() && (is_latin(text[at]) || text.substr(at).starts_with("х"));
}

// What a root holds, from `at` just after its sign: a letter right there, or one anywhere in the
// bracket that follows, is the unknown under the root; anything else is a root of a number.
[[noreturn]] void fail_at_root(std::string_view text, std::size_t sign, std::size_t at) {
  while (at < text.size() && is_blank(text[at])) {
    ++at;
  }
  bool unknown = starts_letter(text, at);
  if (at < text.size() && text[at] == '(') {
    int depth = 0;
    for (std::size_t i = at; i < text.size() && !unknown; ++i) {
      depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
      if (depth == 0) {
        break;
      }
      unknown = starts_letter(text, i);
    }
  }
  fail(unknown ? EquationProblem::unknown_under_root : EquationProblem::root_of_number, sign);
}

Token next_token(std::string_view text, std::size_t at, Kind previous) {
  if (const std::size_t end = root_sign_end(text, at); end != at) {
    fail_at_root(text, at, end);
  }
  if (previous == Kind::caret && is_digit(text[at])) {
    return power_digits(text, at);
  }
  if (starts_number(text, at)) {
    return {Kind::number, at, number_end(text, at, previous == Kind::divide)};
  }
  if (is_latin(text[at])) {
    return {Kind::letter, at, at + 1};
  }
  if (const Kind kind = single_byte_kind(text[at]); kind != Kind::end) {
    return {kind, at, at + 1};
  }
  if (const std::size_t end = superscript_end(text, at); end != at) {
    return {Kind::superscript, at, end};
  }
  for (const Sign& sign : wide_signs) {
    if (text.substr(at).starts_with(sign.bytes)) {
      return {sign.kind, at, at + sign.bytes.size()};
    }
  }
  fail(EquationProblem::unknown_character, at);
}

std::vector<Token> tokens_of(std::string_view text) {
  std::vector<Token> tokens;
  for (std::size_t at = 0; at < text.size();) {
    if (is_blank(text[at])) {
      ++at;
      continue;
    }
    tokens.push_back(next_token(text, at, tokens.empty() ? Kind::end : tokens.back().kind));
    at = tokens.back().end;
  }
  tokens.push_back({Kind::end, text.size(), text.size()});
  return tokens;
}

// The first bracket without its pair: a ')' before its '(', or the first '(' never closed.
void check_brackets(const std::vector<Token>& tokens) {
  std::vector<std::size_t> open;
  for (const Token& token : tokens) {
    if (token.kind == Kind::open) {
      open.push_back(token.start);
      if (open.size() > max_bracket_depth) {
        fail(EquationProblem::too_complex, token.start);
      }
    } else if (token.kind == Kind::close) {
      if (open.empty()) {
        fail(EquationProblem::unbalanced_bracket, token.start);
      }
      open.pop_back();
    }
  }
  if (!open.empty()) {
    fail(EquationProblem::unbalanced_bracket, open.front());
  }
}

// One '=' at most, with something on each side of it.
void check_sides(const std::vector<Token>& tokens) {
  const auto is_equals = [](const Token& t) { return t.kind == Kind::equals; };
  const auto first = std::find_if(tokens.begin(), tokens.end(), is_equals);
  if (first == tokens.end()) {
    return;
  }
  const auto second = std::find_if(first + 1, tokens.end(), is_equals);
  if (second != tokens.end()) {
    fail(EquationProblem::two_equals, second->start);
  }
  if (first == tokens.begin()) {
    fail(EquationProblem::empty_side, first->start);
  }
  if ((first + 1)->kind == Kind::end) {
    fail(EquationProblem::empty_side, (first + 1)->start);
  }
}

// A polynomial in the unknown: terms[k] is the coefficient of the k-th power, no zero at the top.
struct Polynomial {
  std::vector<Rational> terms;
};

void trim(Polynomial& p) {
  while (!p.terms.empty() && p.terms.back() == 0) {
    p.terms.pop_back();
  }
}

std::size_t degree(const Polynomial& p) { return p.terms.empty() ? 0 : p.terms.size() - 1; }

Rational constant_of(const Polynomial& p) { return p.terms.empty() ? Rational(0) : p.terms[0]; }

long long words(const Rational& x) {
  const auto bits = [](const Integer& n) { return n == 0 ? 0LL : static_cast<long long>(msb(n)); };
  return (bits(magnitude(numerator(x))) + bits(denominator(x))) / 64 + 1;
}

// What the reading makes of one part of the equation.
enum class Shape { number, fraction, letter, group, product, power, quotient, sum };

struct Part {
  Polynomial value;
  std::string text;
  Shape shape = Shape::number;
  // Where the unknown first comes in it, or npos.
  std::size_t letter_at = std::string_view::npos;
  std::size_t start = 0;
};

// A top-level term of a side, as it stands: its value with its sign, and where it begins.
struct Term {
  Polynomial value;
  std::size_t start = 0;
};

std::string with_minus_sign(std::string_view typed) {
  std::string text;
  for (const char c : typed) {
    text += c == '-' ? std::string("−") : std::string(1, c);
  }
  return text;
}

std::string with_comma(std::string typed) {
  std::replace(typed.begin(), typed.end(), '.', ',');
  return typed;
}

// The descent follows the brackets, which check_brackets has bounded to max_bracket_depth, so
// that its recursion is as deep as that at most.
// NOLINTBEGIN(misc-no-recursion)
class Reader {
 public:
  Reader(std::string_view text, std::vector<Token> tokens)
      : text_(text), tokens_(std::move(tokens)) {}

  Part side(std::vector<Term>* terms) {
    Part sum;
    sum.shape = Shape::sum;
    sum.start = peek().start;
    bool first = true;
    for (;;) {
      bool negative = false;
      if (peek().kind == Kind::plus || peek().kind == Kind::minus) {
        negative = take().kind == Kind::minus;
      } else if (!first) {
        break;
      }
      Part term = this->term();
      if (negative) {
        for (Rational& c : term.value.terms) {
          c = Rational(-c);
        }
      }
      if (terms != nullptr) {
        terms->push_back({term.value, term.start});
      }
      sum.text += first ? (negative ? "−" : "") : (negative ? " − " : " + ");
      sum.text += term.text;
      add(sum.value, term.value);
      if (sum.letter_at == std::string_view::npos) {
        sum.letter_at = term.letter_at;
      }
      first = false;
    }
    return sum;
  }

  [[nodiscard]] const Token& peek() const { return tokens_[next_]; }
  const Token& take() { return tokens_[next_++]; }
  [[nodiscard]] const std::string& letter() const { return letter_; }
  [[nodiscard]] bool decimals() const { return decimals_; }
  [[nodiscard]] bool brackets() const { return brackets_; }

 private:
  Part term() {
    Part product = powered();
    for (;;) {
      const Kind kind = peek().kind;
      if (kind == Kind::times) {
        take();
        multiply(product, powered(), "·");
      } else if (kind == Kind::letter || kind == Kind::open) {
        multiply(product, powered(), "");
      } else if (kind == Kind::divide) {
        take();
        divide(product, powered());
      } else if (kind == Kind::number) {
        fail(EquationProblem::missing_sign, peek().start);
      } else {
        return product;
      }
    }
  }

  static std::string factor_text(const Part& part) {
    return part.shape == Shape::fraction || part.shape == Shape::quotient ? "(" + part.text + ")"
                                                                          : part.text;
  }

  void multiply(Part& left, const Part& right, std::string_view sign) {
    left.value = product(left.value, right.value, right.start);
    left.text = factor_text(left) + std::string(sign) + factor_text(right);
    left.shape = Shape::product;
    if (left.letter_at == std::string_view::npos) {
      left.letter_at = right.letter_at;
    }
  }

  static void divide(Part& left, const Part& right) {
    if (right.letter_at != std::string_view::npos) {
      fail(EquationProblem::unknown_in_denominator, right.letter_at);
    }
    const Rational divisor = constant_of(right.value);
    if (divisor == 0) {
      fail(EquationProblem::division_by_zero, right.start);
    }
    for (Rational& c : left.value.terms) {
      c = Rational(c / divisor);
    }
    // The divisor is written so that it reads back the same: after a number, 6/3² would read
    // as (6/3)² and 0/0,6 as 0/0, so anything but a whole number goes in brackets there; a
    // decimal does everywhere.
    const bool whole =
        right.shape == Shape::number && std::all_of(right.text.begin(), right.text.end(), is_digit);
    const bool after_number = !left.text.empty() && is_digit(left.text.back());
    const bool plain =
        whole || right.shape == Shape::group ||
        (!after_number && right.shape == Shape::power && right.text.find(',') == std::string::npos);
    left.text += "/" + (plain ? right.text : "(" + right.text + ")");
    left.shape = Shape::quotient;
  }

  Part powered() {
    Part base = primary();
    if (!is_power(peek().kind)) {
      return base;
    }
    const unsigned n = exponent();
    if (is_power(peek().kind)) {
      fail(EquationProblem::power_of_power, peek().start);
    }
    Polynomial power{{1}};
    for (unsigned i = 0; i < n; ++i) {
      power = product(power, base.value, base.start);
    }
    base.value = std::move(power);
    base.text =
        (base.shape == Shape::number || base.shape == Shape::letter || base.shape == Shape::group
             ? base.text
             : "(" + base.text + ")") +
        superscript(n);
    base.shape = Shape::power;
    return base;
  }

  static bool is_power(Kind kind) { return kind == Kind::caret || kind == Kind::superscript; }

  // The power written after a primary: its superscript digits, or ^n.
  unsigned exponent() {
    const Token& sign = take();
    if (sign.kind == Kind::superscript) {
      return power_of(sign.start, sign.end, [&](std::size_t& at) {
        std::size_t size = 0;
        const int digit = superscript_digit(text_, at, size);
        at += size;
        return static_cast<unsigned>(digit);
      });
    }
    const Token& n = peek();
    if (n.kind == Kind::letter) {
      fail(EquationProblem::unknown_in_exponent, n.start);
    }
    if (n.kind == Kind::open) {
      for (std::size_t i = next_; tokens_[i].kind != Kind::close; ++i) {
        if (tokens_[i].kind == Kind::letter) {
          fail(EquationProblem::unknown_in_exponent, tokens_[i].start);
        }
      }
    }
    const std::string_view digits = text_.substr(n.start, n.end - n.start);
    if (n.kind != Kind::number || !std::all_of(digits.begin(), digits.end(), is_digit)) {
      fail(EquationProblem::bad_exponent, n.start);
    }
    take();
    return power_of(n.start, n.end,
                    [&](std::size_t& at) { return static_cast<unsigned>(text_[at++] - '0'); });
  }

  // The power whose digits are between `start` and `end`, each taken by `digit`; at most
  // max_power.
  template <class Digit>
  static unsigned power_of(std::size_t start, std::size_t end, Digit digit) {
    unsigned power = 0;
    for (std::size_t at = start; at < end;) {
      power = 10 * power + digit(at);
      if (power > max_power) {
        fail(EquationProblem::power_too_large, start);
      }
    }
    return power;
  }

  Part primary() {
    const Token& token = take();
    switch (token.kind) {
      case Kind::number:
        return number(token);
      case Kind::letter:
        return unknown(token);
      case Kind::open:
        return group(token);
      default:
        fail(EquationProblem::expected_operand, token.start);
    }
  }

  Part number(const Token& token) {
    const std::string_view typed = text_.substr(token.start, token.end - token.start);
    Parsed parsed = parse_number(typed);
    if (parsed.verdict != Verdict::number) {
      throw Failure{EquationProblem::number_not_read, token.start, parsed.verdict};
    }
    const bool fraction = typed.find('/') != std::string_view::npos;
    const bool exponent = typed.find_first_of("eE") != std::string_view::npos;
    decimals_ = decimals_ || (!fraction && typed.find_first_of(",.eE") != std::string_view::npos);
    Part part;
    part.value.terms = {parsed.coefficient.value};
    trim(part.value);
    // A number with an exponent keeps it as typed (1e−3), which reads back as the same number.
    part.text = with_comma(exponent ? with_minus_sign(typed) : std::move(parsed.coefficient.typed));
    // 1/3 and 1e−3 go in brackets as a factor: (1/3)x, (1e−3)x.
    part.shape = fraction || exponent ? Shape::fraction : Shape::number;
    part.start = token.start;
    return part;
  }

  Part unknown(const Token& token) {
    const std::string_view typed = text_.substr(token.start, token.end - token.start);
    if (typed.size() == 1 && reserved_letters.find(typed[0]) != std::string_view::npos) {
      fail(EquationProblem::reserved_letter, token.start);
    }
    if (letter_.empty()) {
      letter_ = typed;
    } else if (letter_ != typed) {
      fail(EquationProblem::two_letters, token.start);
    }
    Part part;
    part.value.terms = {0, 1};
    part.text = typed;
    part.shape = Shape::letter;
    part.letter_at = token.start;
    part.start = token.start;
    return part;
  }

  Part group(const Token& open) {
    Part inner = side(nullptr);
    if (peek().kind != Kind::close) {
      fail(EquationProblem::expected_operand, peek().start);
    }
    take();
    brackets_ = brackets_ || inner.letter_at != std::string_view::npos;
    inner.text = "(" + inner.text + ")";
    inner.shape = Shape::group;
    inner.start = open.start;
    return inner;
  }

  static void add(Polynomial& sum, const Polynomial& term) {
    if (sum.terms.size() < term.terms.size()) {
      sum.terms.resize(term.terms.size());
    }
    for (std::size_t k = 0; k < term.terms.size(); ++k) {
      sum.terms[k] = Rational(sum.terms[k] + term.terms[k]);
    }
    trim(sum);
  }

  Polynomial product(const Polynomial& p, const Polynomial& q, std::size_t at) {
    if (p.terms.empty() || q.terms.empty()) {
      return {};
    }
    if (degree(p) + degree(q) > max_part_degree) {
      fail(EquationProblem::too_complex, at);
    }
    long long cost = 0;
    for (const Rational& x : p.terms) {
      for (const Rational& y : q.terms) {
        cost += (words(x) + words(y)) * (words(x) + words(y));
      }
    }
    spent_ += cost;
    if (spent_ > product_budget) {
      fail(EquationProblem::too_complex, at);
    }
    Polynomial result;
    result.terms.resize(p.terms.size() + q.terms.size() - 1);
    for (std::size_t i = 0; i < p.terms.size(); ++i) {
      for (std::size_t j = 0; j < q.terms.size(); ++j) {
        result.terms[i + j] = Rational(result.terms[i + j] + p.terms[i] * q.terms[j]);
      }
    }
    trim(result);
    return result;
  }

  std::string_view text_;
  std::vector<Token> tokens_;
  std::size_t next_ = 0;
  std::string letter_;
  bool decimals_ = false;
  bool brackets_ = false;
  long long spent_ = 0;
};
// NOLINTEND(misc-no-recursion)

// The steps' terms: c·xᵏ, in the order they are written.
struct Monomial {
  Rational coefficient;
  std::size_t degree = 0;
};
using Side = std::vector<Monomial>;

// A term's polynomial as the school writes it opened: its powers from the highest down.
void append_opened(Side& side, const Polynomial& p) {
  for (std::size_t k = p.terms.size(); k-- > 0;) {
    if (p.terms[k] != 0) {
      side.push_back({p.terms[k], k});
    }
  }
}

struct Writer {
  std::string letter;
  bool decimals = false;

  [[nodiscard]] std::string power(std::size_t k) const {
    if (k == 0) {
      return "";
    }
    return k == 1 ? letter : letter + superscript(static_cast<long>(k));
  }

  // |c|·xᵏ: 5x², x, 0,5x², 2x/3, x²/3, 7/2.
  [[nodiscard]] std::string magnitude_text(const Rational& c, std::size_t k) const {
    const Rational m = magnitude(c);
    if (k == 0) {
      return rational_text(m, decimals);
    }
    if (m == 1) {
      return power(k);
    }
    if (denominator(m) == 1 || (decimals && is_finite_decimal(m))) {
      return rational_text(m, decimals) + power(k);
    }
    const Integer p = numerator(m);
    return (p == 1 ? "" : p.str()) + power(k) + "/" + denominator(m).str();
  }

  [[nodiscard]] std::string side_text(const Side& side) const {
    if (side.empty()) {
      return "0";
    }
    std::string text;
    for (const Monomial& m : side) {
      const bool negative = m.coefficient < 0;
      text += text.empty() ? (negative ? "−" : "") : (negative ? " − " : " + ");
      text += magnitude_text(m.coefficient, m.degree);
    }
    return text;
  }

  [[nodiscard]] std::string equation(const Side& left, const Side& right) const {
    return side_text(left) + " = " + side_text(right);
  }
};

Integer common_denominator(const Side& left, const Side& right) {
  Integer lcm = 1;
  for (const Side* side : {&left, &right}) {
    for (const Monomial& m : *side) {
      lcm = least_common_multiple(lcm, denominator(m.coefficient));
    }
  }
  return lcm;
}

void scale(Side& side, const Rational& factor) {
  for (Monomial& m : side) {
    m.coefficient = Rational(m.coefficient * factor);
  }
}

// The like terms collected, from the highest power down.
Side collected(const Side& side) {
  Polynomial sum;
  for (const Monomial& m : side) {
    if (sum.terms.size() <= m.degree) {
      sum.terms.resize(m.degree + 1);
    }
    sum.terms[m.degree] = Rational(sum.terms[m.degree] + m.coefficient);
  }
  trim(sum);
  Side result;
  append_opened(result, sum);
  return result;
}

Integer common_factor(const Side& side) {
  Integer divisor = 0;
  for (const Monomial& m : side) {
    const Integer n = magnitude(numerator(m.coefficient));
    Integer next;
    eval_gcd(next.backend(), divisor.backend(), n.backend());
    divisor = next;
  }
  return divisor;
}

Coefficient coefficient_of(const Side& side, std::size_t k) {
  for (const Monomial& m : side) {
    if (m.degree == k) {
      return {m.coefficient, integer_text(magnitude(numerator(m.coefficient)))};
    }
  }
  return {0, "0"};
}

// The first top-level term whose degree is at least `wanted`.
std::size_t term_of_degree(const std::vector<Term>& terms, std::size_t wanted) {
  for (const Term& term : terms) {
    if (degree(term.value) >= wanted) {
      return term.start;
    }
  }
  return 0;
}

std::size_t characters(std::string_view text, std::size_t limit, std::size_t& beyond) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0U) != 0x80U) {
      if (count == limit) {
        beyond = at;
      }
      ++count;
    }
  }
  return count;
}

struct Read {
  Part left;
  Part right;
  bool has_right = false;
  std::vector<Term> left_terms;
  std::vector<Term> right_terms;
  std::string letter;
  bool decimals = false;
  bool brackets = false;
};

Read read(std::string_view text) {
  std::size_t beyond = 0;
  if (characters(text, max_equation_characters, beyond) > max_equation_characters) {
    fail(EquationProblem::too_long, beyond);
  }
  std::vector<Token> tokens = tokens_of(text);
  if (tokens.size() == 1) {
    fail(EquationProblem::empty_side, 0);
  }
  check_brackets(tokens);
  check_sides(tokens);
  Reader reader(text, std::move(tokens));
  Read result;
  result.left = reader.side(&result.left_terms);
  if (reader.peek().kind == Kind::equals) {
    reader.take();
    result.has_right = true;
    result.right = reader.side(&result.right_terms);
  }
  if (reader.peek().kind != Kind::end) {
    fail(EquationProblem::expected_operand, reader.peek().start);
  }
  result.letter = reader.letter().empty() ? "x" : reader.letter();
  result.decimals = reader.decimals();
  result.brackets = reader.brackets();
  return result;
}

void add_step(std::vector<std::string>& steps, std::string_view words, const std::string& line) {
  steps.push_back(std::string(words) + line);
}

// The steps from the terms as opened to a standard form with integer coefficients and a positive
// leading one: fractions cleared, every term on the left, like terms collected, the sign of the
// leading term changed; with `divide`, a common integer factor divided out too. Both sides are
// left as the last step writes them.
void integer_steps(const Writer& writer, Side& left, Side& right, std::vector<std::string>& steps,
                   bool divide) {
  if (const Integer lcm = common_denominator(left, right); lcm != 1) {
    scale(left, lcm);
    scale(right, lcm);
    add_step(steps, "Умножим обе части на " + lcm.str() + ": ", writer.equation(left, right));
  }
  if (!right.empty()) {
    for (const Monomial& m : right) {
      left.push_back({-m.coefficient, m.degree});
    }
    right.clear();
    add_step(steps, "Перенесём все члены в левую часть: ", writer.equation(left, right));
  }
  const Side standard = collected(left);
  if (const std::string line = writer.equation(standard, right);
      line != writer.equation(left, right)) {
    add_step(steps,
             standard.size() == left.size() ? "Запишем члены по убыванию степеней: "
                                            : "Приведём подобные члены: ",
             line);
  }
  left = standard;
  if (!left.empty() && left.front().degree > 0 && left.front().coefficient < 0) {
    scale(left, -1);
    add_step(steps, "Умножим обе части на −1: ", writer.equation(left, right));
  }
  if (const Integer g = common_factor(left);
      divide && !left.empty() && left.front().degree > 0 && g > 1) {
    scale(left, Rational(1, g));
    add_step(steps, "Разделим обе части на " + g.str() + ": ", writer.equation(left, right));
  }
}

void first_steps(const Read& read, EquationReading& reading) {
  const Writer writer{read.letter, read.decimals};
  std::vector<std::string>& steps = reading.steps;
  const std::string as_read = read.left.text + " = " + (read.has_right ? read.right.text : "0");
  steps.push_back(as_read);
  Side left;
  Side right;
  for (const Term& term : read.left_terms) {
    append_opened(left, term.value);
  }
  for (const Term& term : read.right_terms) {
    append_opened(right, term.value);
  }
  if (const std::string opened = writer.equation(left, right); opened != as_read) {
    add_step(steps, read.brackets ? "Раскроем скобки: " : "Упростим: ", opened);
  }
  integer_steps(writer, left, right, steps, true);
  reading.a = coefficient_of(left, 2);
  reading.b = coefficient_of(left, 1);
  reading.c = coefficient_of(left, 0);
}

// The degree of the equation with every term on the left: the highest power whose coefficients
// differ on the two sides.
std::size_t degree_of_difference(const Read& read) {
  const std::vector<Rational>& left = read.left.value.terms;
  const std::vector<Rational>& right = read.right.value.terms;
  for (std::size_t k = std::max(left.size(), right.size()); k-- > 0;) {
    const bool on_left = k < left.size();
    const bool on_right = k < right.size();
    if (!on_left || !on_right || left[k] != right[k]) {
      return k;
    }
  }
  return 0;
}

// Past degree 2 the equation is no quadratic one: the mark goes to the first term of that degree.
void check_degree(const Read& read, EquationReading& reading) {
  const std::size_t d = degree_of_difference(read);
  if (d <= 2) {
    return;
  }
  std::vector<Term> terms = read.left_terms;
  terms.insert(terms.end(), read.right_terms.begin(), read.right_terms.end());
  reading.degree = static_cast<unsigned>(d);
  fail(EquationProblem::degree_above_two, term_of_degree(terms, d));
}

}  // namespace

EquationReading read_equation(std::string_view text) {
  EquationReading reading;
  try {
    const Read equation = read(text);
    check_degree(equation, reading);
    reading.letter = equation.letter;
    first_steps(equation, reading);
  } catch (const Failure& failure) {
    reading.problem = failure.problem;
    reading.position = failure.position;
    reading.verdict = failure.verdict;
    reading.steps.clear();
  }
  return reading;
}

IntegerForm integer_form(const Coefficient& a, const Coefficient& b, const Coefficient& c,
                         bool decimals) {
  const Writer writer{"x", decimals};
  Side left;
  for (const auto& [coefficient, degree] : {std::pair{&a, 2}, {&b, 1}, {&c, 0}}) {
    if (coefficient->value != 0) {
      left.push_back({coefficient->value, static_cast<std::size_t>(degree)});
    }
  }
  Side right;
  IntegerForm form;
  integer_steps(writer, left, right, form.steps, false);
  form.a = coefficient_of(left, 2);
  form.b = coefficient_of(left, 1);
  form.c = coefficient_of(left, 0);
  return form;
}

std::vector<std::string> equation_solution_lines(const EquationReading& equation) {
  std::vector<std::string> lines = equation.steps;
  std::vector<std::string> solution = solution_lines(equation.a, equation.b, equation.c);
  // The first steps end with the equation in the standard form, which a quadratic's solution
  // begins with.
  const auto from = solution.begin() + (equation.a.value != 0 ? 1 : 0);
  for (auto line = from; line != solution.end(); ++line) {
    std::string written;
    for (const char c : *line) {
      written += c == 'x' ? equation.letter : std::string(1, c);
    }
    lines.push_back(std::move(written));
  }
  return lines;
}

}  // namespace exact
