// The tests' own arithmetic of the notebook's roots, apart from the solver's: numbers p + q·√r
// with rationals p, q, and the answer line read back into them.
#pragma once

#include <boost/multiprecision/cpp_int.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace exact_field {

using Integer = boost::multiprecision::cpp_int;
using Rational = boost::multiprecision::cpp_rational;

// A fraction of the notebook's own arithmetic (GMP's or Boost's own, as the build has it) in the
// tests' one, through its text, which both read and write alike.
template <class Fraction>
Rational in_field(const Fraction& x) {
  return Rational(x.str());
}

// p + q·√r; r = 1 and q = 0 for a rational.
struct Number {
  Rational p;
  Rational q;
  Integer r{1};
};

inline Number operator+(const Number& x, const Number& y) {
  return {x.p + y.p, x.q + y.q, x.q != 0 ? x.r : y.r};
}

inline Number operator*(const Number& x, const Number& y) {
  const Integer r = x.q != 0 ? x.r : y.r;
  return {x.p * y.p + x.q * y.q * r, x.p * y.q + x.q * y.p, r};
}

inline Number scaled(const Rational& k, const Number& x) { return {k * x.p, k * x.q, x.r}; }

inline bool is_zero(const Number& x) { return x.p == 0 && x.q == 0; }

// The sign, exactly, for an r that is no perfect square.
inline int sign(const Number& x) {
  const int p = x.p.sign();
  const int q = x.q.sign();
  if (q == 0 || p == q || p == 0) {
    return p != 0 ? p : q;
  }
  return x.p * x.p > x.q * x.q * x.r ? p : q;
}

// An exact value E as the answer line writes it, and its integers as written: (P + Q√r)/M.
struct Written {
  Number value;
  Integer P;
  Integer Q;
  Integer M{1};
  bool decimal = false;   // written with a decimal comma
  bool fraction = false;  // a rational written with '/'
};

// The text with U+2212 as '-'.
inline std::string ascii_minus(std::string text) {
  const std::string minus = "\u2212";
  for (std::size_t at = text.find(minus); at != std::string::npos; at = text.find(minus)) {
    text.replace(at, minus.size(), "-");
  }
  return text;
}

// Boost reads a leading 0 as the start of an octal number: decimal digits only, here.
inline Integer decimal_integer(const std::string& text) {
  const bool negative = text.starts_with('-');
  Integer n = 0;
  for (const char c : text.substr(negative ? 1 : 0)) {
    if (c < '0' || c > '9') {
      throw std::runtime_error("not a digit in " + text);
    }
    n = n * 10 + (c - '0');
  }
  return negative ? Integer(-n) : n;
}

inline Rational decimal_value(const std::string& text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) {
    return Rational(decimal_integer(text));
  }
  const bool negative = text.front() == '-';
  const std::string whole = text.substr(negative ? 1 : 0, comma - (negative ? 1 : 0));
  const std::string fractional = text.substr(comma + 1);
  const Integer power = boost::multiprecision::pow(Integer(10), fractional.size());
  Rational value = Rational(decimal_integer(whole + fractional), power);
  return negative ? Rational(-value) : value;
}

// "Q√r", "√r", "-√r", "-Q√r": Q (with the sign) and r.
inline void read_radical(const std::string& text, Integer& Q, Integer& r) {
  const std::string root = "\u221a";
  const std::size_t at = text.find(root);
  std::string factor = text.substr(0, at);
  if (factor.empty() || factor == "-") {
    factor += "1";
  }
  Q = decimal_integer(factor);
  r = decimal_integer(text.substr(at + root.size()));
}

// Reads E back; nullopt for a text that is none of the notebook's forms.
inline std::optional<Written> read_exact(const std::string& typed) {
  const std::string text = ascii_minus(typed);
  Written w;
  if (text.find("\u221a") == std::string::npos) {
    const std::size_t slash = text.find('/');
    if (slash != std::string::npos) {
      w.fraction = true;
      w.P = decimal_integer(text.substr(0, slash));
      w.M = decimal_integer(text.substr(slash + 1));
      w.value.p = Rational(w.P, w.M);
    } else {
      w.decimal = text.find(',') != std::string::npos;
      w.value.p = decimal_value(text);
    }
    return w;
  }
  std::string numerator = text;
  if (text.front() == '(') {
    const std::size_t close = text.find(")/");
    numerator = text.substr(1, close - 1);
    w.M = decimal_integer(text.substr(close + 2));
  } else if (const std::size_t slash = text.find('/'); slash != std::string::npos) {
    numerator = text.substr(0, slash);
    w.M = decimal_integer(text.substr(slash + 1));
  }
  Integer r;
  const std::size_t plus = numerator.find(" + ");
  const std::size_t minus = numerator.find(" - ");
  if (plus == std::string::npos && minus == std::string::npos) {
    read_radical(numerator, w.Q, r);
  } else {
    const std::size_t at = plus != std::string::npos ? plus : minus;
    w.P = decimal_integer(numerator.substr(0, at));
    read_radical(numerator.substr(at + 3), w.Q, r);
    if (minus != std::string::npos) {
      w.Q = -w.Q;
    }
  }
  w.value = {Rational(w.P, w.M), Rational(w.Q, w.M), r};
  return w;
}

// The pieces of an answer line "Ответ: x₁ = E₁ ≈ V₁; x₂ = E₂ = V₂." or "Ответ: x = E.": each
// root's E, and after it "≈ V", "= V" or nothing.
struct AnswerRoot {
  std::string exact;
  std::string relation;  // "", "=" or "≈"
  std::string decimal;
};

inline AnswerRoot split_root(const std::string& text) {
  for (const std::string relation : {"\u2248", "="}) {
    const std::size_t at = text.find(" " + relation + " ");
    if (at != std::string::npos) {
      return {text.substr(0, at), relation, text.substr(at + relation.size() + 2)};
    }
  }
  return {text, "", ""};
}

inline std::vector<AnswerRoot> answer_roots(const std::string& line) {
  const std::string two = "Ответ: x₁ = ";
  const std::string one = "Ответ: x = ";
  const std::string second = "; x₂ = ";
  if (line.starts_with(two)) {
    const std::size_t at = line.find(second);
    return {split_root(line.substr(two.size(), at - two.size())),
            split_root(line.substr(at + second.size(), line.size() - at - second.size() - 1))};
  }
  if (line.starts_with(one) && !line.starts_with("Ответ: x —")) {
    return {split_root(line.substr(one.size(), line.size() - one.size() - 1))};
  }
  return {};
}

// The value of a six-digit decimal V: "1,23457", "−0,0001", "1,23457·10⁻⁷".
inline Rational decimal_written(const std::string& typed) {
  const std::string text = ascii_minus(typed);
  const std::string times_ten = "\u00b710";
  const std::size_t at = text.find(times_ten);
  if (at == std::string::npos) {
    return decimal_value(text);
  }
  static const std::vector<std::string> digits = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string exponent = text.substr(at + times_ten.size());
  const bool negative = exponent.starts_with("⁻");
  if (negative) {
    exponent = exponent.substr(std::string("⁻").size());
  }
  unsigned e = 0;
  for (bool found = true; found && !exponent.empty();) {
    found = false;
    for (unsigned d = 0; d < digits.size() && !found; ++d) {
      found = exponent.starts_with(digits[d]);
      if (found) {
        e = e * 10 + d;
        exponent = exponent.substr(digits[d].size());
      }
    }
  }
  const Rational power{boost::multiprecision::pow(Integer(10), e)};
  const Rational mantissa = decimal_value(text.substr(0, at));
  return negative ? Rational(mantissa / power) : Rational(mantissa * power);
}

}  // namespace exact_field
