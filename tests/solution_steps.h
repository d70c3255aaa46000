// The lines of a worked solution of a quadratic equation checked against it, one by one: every
// line that is an equation in the unknown has the equation's roots. An equation line is one the
// notebook's own reader reads (after the words of its step, up to ": "), whose reading is tested
// against the tests' own arithmetic; "x = 0 или x − 4 = 0" has the roots of its two equations
// together; "x₁ = E₁, x₂ = E₂" and "x₁ = x₂ = E" name the roots, the smaller first.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exact.h"
#include "exact_field.h"

namespace solution_steps {

using exact_field::Number;
using exact_field::Rational;

// c₀ + c₁x + c₂x², coefficient k of the k-th power, without zeros at the top.
using Polynomial = std::vector<Rational>;

inline Polynomial trimmed(Polynomial p) {
  while (!p.empty() && p.back() == 0) {
    p.pop_back();
  }
  return p;
}

inline Polynomial times(const Polynomial& p, const Polynomial& q) {
  if (p.empty() || q.empty()) {
    return {};
  }
  Polynomial result(p.size() + q.size() - 1);
  for (std::size_t i = 0; i < p.size(); ++i) {
    for (std::size_t j = 0; j < q.size(); ++j) {
      result[i + j] += p[i] * q[j];
    }
  }
  return trimmed(result);
}

// Whether p and q differ by a factor other than 0 (two zero polynomials do).
inline bool proportional(const Polynomial& p, const Polynomial& q) {
  if (p.size() != q.size()) {
    return false;
  }
  if (p.empty()) {
    return true;
  }
  const Rational factor = q.back() / p.back();
  for (std::size_t k = 0; k < p.size(); ++k) {
    if (p[k] * factor != q[k]) {
      return false;
    }
  }
  return true;
}

// Whether p = 0 and q = 0 have the same roots, for q of degree 2: q itself up to a factor, or
// the linear p of q's double root.
inline bool same_roots(const Polynomial& p, const Polynomial& q) {
  return proportional(p, q) || (p.size() == 2 && proportional(times(p, p), q));
}

// The polynomial of an equation line, left side less right, where the reader reads it; none for
// an identity (the factored form), whose two sides are equal.
inline std::optional<Polynomial> read_line(const std::string& text) {
  const exact::EquationReading reading = exact::read_equation(text);
  if (reading.problem != exact::EquationProblem::none) {
    return std::nullopt;
  }
  Polynomial p =
      trimmed({exact_field::in_field(reading.c.value), exact_field::in_field(reading.b.value),
               exact_field::in_field(reading.a.value)});
  if (p.empty()) {
    return std::nullopt;
  }
  return p;
}

inline Number value_at(const Polynomial& p, const Number& x) {
  Number sum{0, 0, x.r};
  Number power{1, 0, x.r};
  for (const Rational& k : p) {
    sum = sum + exact_field::scaled(k, power);
    power = power * x;
  }
  return sum;
}

// Whether x₁ ≤ x₂ are q's two roots: each solves q = 0, and their sum is −b/a (so a double root
// is named twice only where it is one).
inline bool are_the_roots(const Polynomial& q, const Number& x1, const Number& x2) {
  const Number sum = x1 + x2 + Number{q[1] / q[2], 0, 1};
  return exact_field::is_zero(value_at(q, x1)) && exact_field::is_zero(value_at(q, x2)) &&
         exact_field::is_zero(sum) && exact_field::sign(x2 + exact_field::scaled(-1, x1)) >= 0;
}

// The lines that break the rule, each with what is wrong, for the equation q of degree 2 in the
// unknown `letter`. `checked` counts the lines found to be equations.
inline std::vector<std::string> wrong_lines(const std::vector<std::string>& lines,
                                            const Polynomial& q, const std::string& letter,
                                            int& checked) {
  std::vector<std::string> wrong;
  const std::string named = letter + "₁ = ";
  const std::string second = ", " + letter + "₂ = ";
  const std::string same = letter + "₁ = " + letter + "₂ = ";
  for (const std::string& line : lines) {
    const std::size_t colon = line.find(": ");
    const std::string text = colon == std::string::npos ? line : line.substr(colon + 2);
    if (const std::size_t either = text.find(" или "); either != std::string::npos) {
      const auto first = read_line(text.substr(0, either));
      const auto other = read_line(text.substr(either + std::string(" или ").size()));
      ++checked;
      if (!first || !other || !proportional(times(*first, *other), q)) {
        wrong.push_back(line + ": not the equation's two factors");
      }
      continue;
    }
    std::vector<std::string> roots;
    if (text.starts_with(same)) {
      roots = {text.substr(same.size()), text.substr(same.size())};
    } else if (text.starts_with(named) && text.find(second) != std::string::npos) {
      const std::size_t at = text.find(second);
      roots = {text.substr(named.size(), at - named.size()), text.substr(at + second.size())};
    }
    if (!roots.empty()) {
      ++checked;
      const auto x1 = exact_field::read_exact(roots[0]);
      const auto x2 = exact_field::read_exact(roots[1]);
      if (!x1 || !x2 || !are_the_roots(q, x1->value, x2->value)) {
        wrong.push_back(line + ": not the equation's roots, the smaller first");
      }
      continue;
    }
    if (const auto p = read_line(text)) {
      ++checked;
      if (!same_roots(*p, q)) {
        wrong.push_back(line + ": other roots");
      }
    }
  }
  return wrong;
}

}  // namespace solution_steps
