// The notebook's worked solution of a·x² + b·x + c = 0: the steps as a Russian school notebook
// writes them, from the equation to the answer line.
#include <string>
#include <string_view>
#include <vector>

#include "exact.h"
#include "exact_parts.h"

namespace exact {

namespace {

using boost::multiprecision::denominator;
using boost::multiprecision::numerator;

constexpr std::string_view minus_sign = "−";

// The solution's lines, and how its computed values are written: a value that is a finite
// decimal as a decimal when any coefficient was typed as one, otherwise as a fraction.
// The coefficients' denominators go with it: the squares they bring into the discriminant's
// denominator come out of its root without a search.
struct Page {
  bool decimals = false;
  std::vector<Integer> denominators;
  std::vector<std::string> lines;
};

bool typed_as_decimal(const Coefficient& c) {
  return c.typed.find_first_of(",.") != std::string::npos ||
         c.typed.find("·10") != std::string::npos;
}

// A fraction or a power of ten: it needs parentheses as a factor or a coefficient of x.
bool is_compound(std::string_view text) {
  return text.find('/') != std::string_view::npos || text.find("·") != std::string_view::npos ||
         text.find(' ') != std::string_view::npos;
}

std::string parenthesised(std::string_view text) { return "(" + std::string(text) + ")"; }

std::string signed_typed(const Coefficient& c) {
  return (c.value < 0 ? std::string(minus_sign) : std::string()) + c.typed;
}

// −c, written with the typed number.
std::string negated_typed(const Coefficient& c) {
  if (c.value == 0) {
    return "0";
  }
  return (c.value > 0 ? std::string(minus_sign) : std::string()) + c.typed;
}

// A number as a factor, a base of a square or a divisor.
std::string factor_typed(const Coefficient& c) {
  if (c.value < 0 || is_compound(c.typed)) {
    return parenthesised(signed_typed(c));
  }
  return c.typed;
}

// A text as the left side of a division.
std::string dividend(const std::string& text) {
  return is_compound(text) ? parenthesised(text) : text;
}

std::string value_text(const Page& page, const Rational& x) {
  return rational_text(x, page.decimals);
}

std::string factor_value(const Page& page, const Rational& x) {
  const std::string text = value_text(page, x);
  return x < 0 || is_compound(text) ? parenthesised(text) : text;
}

// " + x" or " − |x|", after a first term.
std::string next_term(const Page& page, const Rational& x) {
  if (x < 0) {
    return " − " + value_text(page, -x);
  }
  return " + " + value_text(page, x);
}

std::string monomial(const Coefficient& c, std::string_view power, bool first) {
  if (c.value == 0) {
    return "";
  }
  std::string magnitude = c.typed;
  if (!power.empty() && c.value * c.value == 1) {
    magnitude.clear();
  } else if (!power.empty() && is_compound(c.typed)) {
    magnitude = parenthesised(magnitude);
  }
  std::string sign;
  if (first) {
    sign = c.value < 0 ? minus_sign : "";
  } else {
    sign = c.value < 0 ? " − " : " + ";
  }
  return sign + magnitude + std::string(power);
}

std::string polynomial(const Coefficient& a, const Coefficient& b, const Coefficient& c) {
  std::string text = monomial(a, "x²", true);
  text += monomial(b, "x", text.empty());
  text += monomial(c, "", text.empty());
  return text.empty() ? "0" : text;
}

std::string coefficients_line(const Coefficient& a, const Coefficient& b, const Coefficient& c) {
  return "a = " + signed_typed(a) + ", b = " + signed_typed(b) + ", c = " + signed_typed(c);
}

// The radicand after √: a digit run, or in parentheses.
std::string radicand(const Page& page, const Rational& x) {
  const std::string text = value_text(page, x);
  return denominator(x) == 1 ? text : parenthesised(text);
}

// (P + Q√r)/M: `join` between P and the root, `lone` before a root without P; `unit` is "" for
// a real root, "i" for the imaginary part of a complex one.
std::string fraction_text(const Fraction& f, std::string_view join, std::string_view lone,
                          std::string_view unit) {
  const Integer Q = magnitude(f.Q);
  std::string radical = Q == 1 && !(unit.empty() && f.r == 1) ? "" : Q.str();
  radical += unit;
  if (f.r != 1) {
    radical += "√" + f.r.str();
  }
  std::string text;
  if (f.P == 0) {
    text = std::string(lone) + radical;
    return f.M == 1 ? text : text + "/" + f.M.str();
  }
  text = integer_text(f.P) + std::string(join) + radical;
  return f.M == 1 ? text : parenthesised(text) + "/" + f.M.str();
}

// The exact value E of a root.
std::string exact_text(const Page& page, const Surd& x) {
  if (is_rational(x)) {
    return value_text(page, x.p);
  }
  const Fraction f = over_common_denominator(x);
  return f.Q < 0 ? fraction_text(f, " − ", minus_sign, "") : fraction_text(f, " + ", "", "");
}

// p ± q√r for q > 0, real (unit "") or imaginary ("i").
std::string plus_minus_text(const Page& page, const Surd& x, std::string_view unit) {
  if (x.r == 1 && page.decimals && is_finite_decimal(x.p) && is_finite_decimal(x.q)) {
    const std::string imaginary = (x.q == 1 ? "" : value_text(page, x.q)) + std::string(unit);
    return x.p == 0 ? "±" + imaginary : value_text(page, x.p) + " ± " + imaginary;
  }
  return fraction_text(over_common_denominator(x), " ± ", "±", unit);
}

std::string square_root_text(const Page& page, const SquareRoot& root) {
  if (root.inside == 1) {
    return value_text(page, root.outside);
  }
  return exact_text(page, {Rational(0), root.outside, root.inside});
}

// num/den with the denominator's value; no division by 1.
std::string over(const Page& page, const std::string& num, const Rational& den) {
  if (den == 1) {
    return num;
  }
  return parenthesised(num) + "/" + factor_value(page, den);
}

// E, and after it its decimal where E is neither an integer nor a finite decimal.
std::string answer_value(const Page& page, const Surd& x) {
  std::string text = exact_text(page, x);
  if (is_rational(x) && (denominator(x.p) == 1 || (page.decimals && is_finite_decimal(x.p)))) {
    return text;
  }
  const Decimal decimal = six_digits(x);
  return text + (decimal.exact ? " = " : " ≈ ") + decimal.text;
}

bool is_binary(const std::string& text) {
  return text.find(' ') != std::string::npos && text.front() != '(';
}

std::string summand(const std::string& text, bool first) {
  const bool negative = text.starts_with(minus_sign);
  return is_binary(text) || (negative && !first) ? parenthesised(text) : text;
}

std::string product_factor(const std::string& text) {
  const bool plain = !text.starts_with(minus_sign) && text.find_first_of("/ ") == std::string::npos;
  return plain ? text : parenthesised(text);
}

// A line that works a value out, with one step more unless its last step already reads so.
std::string then(const std::string& line, const std::string& step) {
  if (line.ends_with(" = " + step)) {
    return line;
  }
  return line + " = " + step;
}

std::string with_value(const std::string& line, const Page& page, const Surd& x) {
  return then(line, exact_text(page, x));
}

// The check of the roots by Vieta's formulas, worked out from the roots themselves.
void vieta_check(Page& page, const Surd& x1, const Surd& x2, const Rational& a, const Rational& b,
                 const Rational& c) {
  const std::string e1 = exact_text(page, x1);
  const std::string e2 = exact_text(page, x2);
  const Surd sum = x1 + x2;
  const Surd product = x1 * x2;
  const bool sum_holds = is_rational(sum) && sum.p == -b / a;
  const bool product_holds = is_rational(product) && product.p == c / a;
  page.lines.push_back("x₁ + x₂ = " + summand(e1, true) + " + " + summand(e2, false) + " = " +
                       exact_text(page, sum) + (sum_holds ? " = −b/a ✓" : " ≠ −b/a"));
  page.lines.push_back("x₁·x₂ = " + product_factor(e1) + "·" + product_factor(e2) + " = " +
                       exact_text(page, product) + (product_holds ? " = c/a ✓" : " ≠ c/a"));
}

// −P − Q√r of a root P + Q√r written without a denominator (P ≠ 0), as the terms after x:
// " + 1 + √2" for −1 − √2.
std::string negated_surd_terms(const Surd& root) {
  const Fraction f = over_common_denominator(root);
  const Integer Q = magnitude(f.Q);
  const std::string radical = (Q == 1 ? "" : Q.str()) + "√" + f.r.str();
  return std::string(f.P > 0 ? " − " : " + ") + magnitude(f.P).str() + (f.Q > 0 ? " − " : " + ") +
         radical;
}

// The factor (x − x₀) of a root x₀.
std::string linear_factor(const Page& page, const Surd& root) {
  if (root.p == 0 && root.q == 0) {
    return "x";
  }
  const std::string text = exact_text(page, root);
  if (is_binary(text)) {
    return "(x" + negated_surd_terms(root) + ")";
  }
  if (text.starts_with(minus_sign)) {
    return "(x + " + text.substr(minus_sign.size()) + ")";
  }
  return "(x − " + text + ")";
}

std::string leading_factor(const Coefficient& a) {
  if (a.value == 1) {
    return "";
  }
  if (a.value == -1) {
    return std::string(minus_sign);
  }
  const std::string magnitude = is_compound(a.typed) ? parenthesised(a.typed) : a.typed;
  return (a.value < 0 ? std::string(minus_sign) : std::string()) + magnitude;
}

// One way to the roots: the full formula (−b ± √D)/(2a), or the one for an even b,
// (−k ± √D₁)/a.
struct Formula {
  std::string minus_b_name;
  std::string discriminant_name;
  std::string denominator_name;
  std::string minus_b_typed;
  std::string denominator_typed;
  Rational minus_b;
  Rational discriminant;
  Rational denominator;
};

Formula full_formula(const Coefficient& a, const Coefficient& b, const Rational& D) {
  return {"−b",     "D", "(2a)",     negated_typed(b), "(2·" + factor_typed(a) + ")",
          -b.value, D,   2 * a.value};
}

Formula reduced_formula(const Page& page, const Coefficient& a, const Rational& k,
                        const Rational& D1) {
  return {"−k", "D₁", "a", value_text(page, -k), factor_typed(a), -k, D1, a.value};
}

std::string formula_head(const Formula& f, std::string_view unit) {
  const std::string root =
      unit.empty() ? "√" + f.discriminant_name : "i√(−" + f.discriminant_name + ")";
  return "x₁,₂ = (" + f.minus_b_name + " ± " + root + ")/" + f.denominator_name;
}

// The two real roots, the smaller first.
struct RootPair {
  Surd smaller;
  Surd larger;
};

// D > 0: √D, the formula with the numbers, and each root; gives the roots.
RootPair two_roots(Page& page, const Formula& f) {
  const SquareRoot root = square_root(f.discriminant, page.denominators);
  const std::string root_text = square_root_text(page, root);
  const std::string radicand_text = radicand(page, f.discriminant);
  std::string root_line = "√" + f.discriminant_name + " = √" + radicand_text;
  if (root_text != "√" + radicand_text) {
    root_line += " = " + root_text;
  }
  page.lines.push_back(root_line);
  const std::string m = value_text(page, f.minus_b);
  std::string line = then(formula_head(f, "") + " = (" + f.minus_b_typed + " ± √" + radicand_text +
                              ")/" + f.denominator_typed,
                          over(page, m + " ± " + root_text, f.denominator));
  if (root.inside == 1) {
    page.lines.push_back(line);
    const Surd with_minus = rational_surd((f.minus_b - root.outside) / f.denominator);
    const Surd with_plus = rational_surd((f.minus_b + root.outside) / f.denominator);
    const bool minus_first = f.denominator > 0;
    const std::string first_sign = minus_first ? " − " : " + ";
    const std::string second_sign = minus_first ? " + " : " − ";
    RootPair roots =
        minus_first ? RootPair{with_minus, with_plus} : RootPair{with_plus, with_minus};
    page.lines.push_back("x₁ = " + over(page, m + first_sign + root_text, f.denominator) + " = " +
                         exact_text(page, roots.smaller));
    page.lines.push_back("x₂ = " + over(page, m + second_sign + root_text, f.denominator) + " = " +
                         exact_text(page, roots.larger));
    return roots;
  }
  const Rational p = f.minus_b / f.denominator;
  const Rational q = magnitude(Rational(root.outside / f.denominator));
  const std::string normal = plus_minus_text(page, {p, q, root.inside}, "");
  if (normal != over(page, m + " ± " + root_text, f.denominator)) {
    line += " = " + normal;
  }
  page.lines.push_back(line);
  RootPair roots{{p, -q, root.inside}, {p, q, root.inside}};
  page.lines.push_back("x₁ = " + exact_text(page, roots.smaller));
  page.lines.push_back("x₂ = " + exact_text(page, roots.larger));
  return roots;
}

// D = 0: the root, with no division by 1 written out.
Surd one_root(Page& page, const Formula& f) {
  Surd x = rational_surd(f.minus_b / f.denominator);
  std::string line = "x = " + f.minus_b_name + "/" + f.denominator_name + " = ";
  if (f.denominator_typed == "1") {
    line += f.minus_b_typed;
  } else {
    line += dividend(f.minus_b_typed) + "/" + f.denominator_typed;
  }
  page.lines.push_back(with_value(line, page, x));
  return x;
}

void complex_roots(Page& page, const Formula& f) {
  const SquareRoot root = square_root(-f.discriminant, page.denominators);
  const Surd x{f.minus_b / f.denominator, magnitude(Rational(root.outside / f.denominator)),
               root.inside};
  page.lines.push_back("в комплексных числах: " + formula_head(f, "i") + " = (" + f.minus_b_typed +
                       " ± i√" + radicand(page, -f.discriminant) + ")/" + f.denominator_typed +
                       " = " + plus_minus_text(page, x, "i"));
}

std::string discriminant_line(const Page& page, const Coefficient& a, const Coefficient& b,
                              const Coefficient& c, const Rational& D) {
  return "D = b² − 4ac = " + factor_typed(b) + "² − 4·" + factor_typed(a) + "·" + factor_typed(c) +
         " = " + value_text(page, b.value * b.value) + next_term(page, -4 * a.value * c.value) +
         " = " + value_text(page, D);
}

bool is_even_integer(const Rational& x) {
  return x != 0 && denominator(x) == 1 && numerator(x) % 2 == 0;
}

// k = b/2 and D₁ = k² − ac; gives D₁.
Rational reduced_discriminant(Page& page, const Coefficient& a, const Coefficient& b,
                              const Coefficient& c, const Rational& k) {
  Rational D1 = k * k - a.value * c.value;
  page.lines.push_back("k = b/2 = " + dividend(signed_typed(b)) + "/2 = " + value_text(page, k));
  page.lines.push_back("D₁ = k² − ac = " + factor_value(page, k) + "² − " + factor_typed(a) + "·" +
                       factor_typed(c) + " = " + value_text(page, k * k) +
                       next_term(page, -a.value * c.value) + " = " + value_text(page, D1));
  return D1;
}

// The case, told by the discriminant the solution uses (D or D₁, which has D's sign).
std::string case_line(const std::string& name, const Rational& D) {
  if (D > 0) {
    return name + " > 0, значит, уравнение имеет два корня";
  }
  if (D == 0) {
    return name + " = 0, значит, уравнение имеет один корень";
  }
  return name + " < 0, значит, действительных корней нет";
}

constexpr std::string_view answer = "Ответ: ";
constexpr std::string_view no_roots = "Ответ: корней нет.";

// The product a(x − x₁)(x − x₂) in the school's order: a factor x first.
std::string factored_form(const Page& page, const std::string& lead, const Surd& smaller,
                          const Surd& larger) {
  const bool zero_larger = larger.p == 0 && larger.q == 0;
  const Surd& first = zero_larger ? larger : smaller;
  const Surd& second = zero_larger ? smaller : larger;
  return lead + linear_factor(page, first) + linear_factor(page, second);
}

// From the roots on: Vieta's check, the factored form and the answer line.
void two_roots_end(Page& page, const Coefficient& a, const Coefficient& b, const Coefficient& c,
                   const RootPair& roots) {
  vieta_check(page, roots.smaller, roots.larger, a.value, b.value, c.value);
  const std::string equation = polynomial(a, b, c);
  page.lines.push_back(
      factored_form(page, equation + " = " + leading_factor(a), roots.smaller, roots.larger));
  page.lines.push_back(std::string(answer) + "x₁ = " + answer_value(page, roots.smaller) +
                       "; x₂ = " + answer_value(page, roots.larger) + ".");
}

void one_root_end(Page& page, const Coefficient& a, const Coefficient& b, const Coefficient& c,
                  const Surd& x) {
  page.lines.push_back("x₁ = x₂ = " + exact_text(page, x));
  vieta_check(page, x, x, a.value, b.value, c.value);
  const std::string equation = polynomial(a, b, c);
  const std::string factored = equation + " = " + leading_factor(a) + linear_factor(page, x) + "²";
  if (factored != equation + " = " + equation) {
    page.lines.push_back(factored);
  }
  page.lines.push_back(std::string(answer) + "x = " + answer_value(page, x) + ".");
}

void roots_line(Page& page, const RootPair& roots) {
  page.lines.push_back("x₁ = " + exact_text(page, roots.smaller) +
                       ", x₂ = " + exact_text(page, roots.larger));
}

// |x|·x^power as a term of its own, "" for |x| = 1 before a power.
std::string magnitude_term(const Page& page, const Rational& x, std::string_view power) {
  const Rational m = magnitude(x);
  return (m == 1 && !power.empty() ? std::string() : value_text(page, m)) + std::string(power);
}

Integer common_integer_factor(const Rational& a, const Rational& b) {
  if (denominator(a) != 1 || denominator(b) != 1) {
    return 1;
  }
  Integer g;
  eval_gcd(g.backend(), magnitude(numerator(a)).backend(), magnitude(numerator(b)).backend());
  return g;
}

// c = 0: x out of the brackets, a product that is zero where one of its factors is.
void without_free_term(Page& page, const Coefficient& a, const Coefficient& b,
                       const Coefficient& c) {
  const Integer g = common_integer_factor(a.value, b.value);
  const Rational inner_a = a.value / g;
  const Rational inner_b = b.value / g;
  const std::string inner = std::string(inner_a < 0 ? minus_sign : "") +
                            magnitude_term(page, inner_a, "x") + (inner_b < 0 ? " − " : " + ") +
                            magnitude_term(page, inner_b, "");
  page.lines.push_back((g == 1 ? std::string() : g.str()) + "x(" + inner + ") = 0");
  page.lines.push_back("x = 0 или " + inner + " = 0");
  const Surd root = rational_surd(-b.value / a.value);
  if (inner_a != 1) {
    page.lines.push_back("x = 0 или x = " + exact_text(page, root));
  }
  const Surd zero = rational_surd(0);
  const RootPair roots = root.p < 0 ? RootPair{root, zero} : RootPair{zero, root};
  roots_line(page, roots);
  two_roots_end(page, a, b, c, roots);
}

// b = 0: x² = −c/a, and its square roots, if it has real ones.
void without_linear_term(Page& page, const Coefficient& a, const Coefficient& b,
                         const Coefficient& c) {
  const Rational square = -c.value / a.value;
  if (a.value != 1) {
    page.lines.push_back(leading_factor(a) + "x² = " + value_text(page, -c.value));
  }
  page.lines.push_back("x² = " + value_text(page, square));
  if (square < 0) {
    const SquareRoot root = square_root(-square, page.denominators);
    page.lines.emplace_back(
        "квадрат числа не бывает отрицательным, значит, действительных корней нет");
    page.lines.push_back("в комплексных числах: x = ±i√" + radicand(page, -square) + " = " +
                         plus_minus_text(page, {0, root.outside, root.inside}, "i"));
    page.lines.emplace_back(no_roots);
    return;
  }
  const SquareRoot root = square_root(square, page.denominators);
  const std::string head = "x = ±√" + radicand(page, square);
  const std::string value = root.inside == 1
                                ? "±" + value_text(page, root.outside)
                                : plus_minus_text(page, {0, root.outside, root.inside}, "");
  page.lines.push_back(head == "x = " + value ? head : head + " = " + value);
  const RootPair roots =
      root.inside == 1 ? RootPair{rational_surd(-root.outside), rational_surd(root.outside)}
                       : RootPair{{0, -root.outside, root.inside}, {0, root.outside, root.inside}};
  roots_line(page, roots);
  two_roots_end(page, a, b, c, roots);
}

// b = c = 0: x² = 0, whose one root is 0.
void square_alone(Page& page, const Coefficient& a, const Coefficient& b, const Coefficient& c) {
  if (a.value != 1) {
    page.lines.emplace_back("x² = 0");
  }
  page.lines.emplace_back("x = 0");
  one_root_end(page, a, b, c, rational_surd(0));
}

// The equation in the standard form is the solution's line before these.
void quadratic(Page& page, const Coefficient& a, const Coefficient& b, const Coefficient& c) {
  page.lines.push_back(coefficients_line(a, b, c));
  // An incomplete equation is solved without the discriminant, as the school does.
  if (b.value == 0 && c.value == 0) {
    square_alone(page, a, b, c);
    return;
  }
  if (c.value == 0) {
    without_free_term(page, a, b, c);
    return;
  }
  if (b.value == 0) {
    without_linear_term(page, a, b, c);
    return;
  }
  const Rational D = b.value * b.value - 4 * a.value * c.value;
  // An even b has one discriminant written, D₁ = D/4 with k = b/2, as the school does.
  Formula formula;
  if (is_even_integer(b.value)) {
    const Rational k = b.value / 2;
    formula = reduced_formula(page, a, k, reduced_discriminant(page, a, b, c, k));
  } else {
    page.lines.push_back(discriminant_line(page, a, b, c, D));
    formula = full_formula(a, b, D);
  }
  page.lines.push_back(case_line(formula.discriminant_name, D));
  if (D < 0) {
    complex_roots(page, formula);
    page.lines.emplace_back(no_roots);
    return;
  }
  if (D == 0) {
    one_root_end(page, a, b, c, one_root(page, formula));
    return;
  }
  two_roots_end(page, a, b, c, two_roots(page, formula));
}

void linear(Page& page, const Coefficient& b, const Coefficient& c) {
  std::string equation = b.value == 0 ? "0·x" + monomial(c, "", false)
                                      : monomial(b, "x", true) + monomial(c, "", false);
  page.lines.push_back("a = 0: уравнение не квадратное, а линейное: " + equation + " = 0");
  if (b.value != 0) {
    const Surd x = rational_surd(-c.value / b.value);
    page.lines.push_back(
        with_value("x = −c/b = " + dividend(negated_typed(c)) + "/" + factor_typed(b), page, x));
    page.lines.push_back(std::string(answer) + "x = " + answer_value(page, x) + ".");
    return;
  }
  if (c.value != 0) {
    page.lines.push_back("0 = " + negated_typed(c) + " — неверно, решений нет");
    page.lines.emplace_back(no_roots);
    return;
  }
  page.lines.emplace_back("0 = 0 — верно при любом x");
  page.lines.push_back(std::string(answer) + "x — любое число.");
}

}  // namespace

std::vector<std::string> solution_lines(const Coefficient& a, const Coefficient& b,
                                        const Coefficient& c) {
  Page page;
  page.decimals = typed_as_decimal(a) || typed_as_decimal(b) || typed_as_decimal(c);
  page.denominators = {denominator(a.value), denominator(b.value), denominator(c.value)};
  if (a.value == 0) {
    page.lines.push_back(coefficients_line(a, b, c));
    linear(page, b, c);
    return page.lines;
  }
  // Fractions and a negative a go first, by the steps a typed equation's reading writes; the
  // roots keep the decimals the student typed.
  page.lines.push_back(polynomial(a, b, c) + " = 0");
  const IntegerForm form = integer_form(a, b, c, page.decimals);
  if (form.steps.empty()) {
    quadratic(page, a, b, c);
    return page.lines;
  }
  page.lines.insert(page.lines.end(), form.steps.begin(), form.steps.end());
  quadratic(page, form.a, form.b, form.c);
  return page.lines;
}

}  // namespace exact
