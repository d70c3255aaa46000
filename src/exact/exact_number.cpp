// The reading of one typed number into an exact rational, and the text the steps show it by.
#include <cstddef>
#include <string>
#include <string_view>

#include "exact.h"
#include "exact_parts.h"

namespace exact {

namespace {

constexpr std::string_view unicode_minus = "−";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The token as it is read, left to right; each step takes what it recognises off the front.
struct Reader {
  std::string_view rest;
  std::size_t digits = 0;  // every digit taken so far, against max_digits
  bool too_long = false;
  bool exponent_too_large = false;
};

bool take(Reader& reader, std::string_view text) {
  if (!reader.rest.starts_with(text)) {
    return false;
  }
  reader.rest.remove_prefix(text.size());
  return true;
}

// A sign, if one is there: true for a minus.
bool take_sign(Reader& reader) {
  if (take(reader, "-") || take(reader, unicode_minus)) {
    return true;
  }
  take(reader, "+");
  return false;
}

// A run of digits, possibly empty; stops, marking the reader, once the token has more digits
// than max_digits.
std::string_view take_digits(Reader& reader) {
  std::size_t length = 0;
  while (length < reader.rest.size() && is_digit(reader.rest[length])) {
    ++length;
    if (++reader.digits > max_digits) {
      reader.too_long = true;
      return {};
    }
  }
  const std::string_view run = reader.rest.substr(0, length);
  reader.rest.remove_prefix(length);
  return run;
}

std::string without_leading_zeros(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) {
    return "0";
  }
  return std::string(digits.substr(first));
}

Integer integer_of(std::string_view digits) {
  Integer n = 0;
  for (const char c : digits) {
    n = n * 10 + (c - '0');
  }
  return n;
}

Parsed number(bool minus, const Rational& value, std::string typed) {
  Parsed parsed;
  parsed.verdict = Verdict::number;
  parsed.coefficient.value = minus ? Rational(-value) : value;
  parsed.coefficient.typed = std::move(typed);
  return parsed;
}

Parsed verdict(Verdict v) {
  Parsed parsed;
  parsed.verdict = v;
  return parsed;
}

// numerator '/' denominator, the numerator already taken.
Parsed fraction(Reader& reader, bool minus, std::string_view numerator) {
  const std::string_view denominator = take_digits(reader);
  if (reader.too_long) {
    return verdict(Verdict::too_long);
  }
  if (denominator.empty() || !reader.rest.empty()) {
    return verdict(Verdict::not_a_number);
  }
  const Integer d = integer_of(denominator);
  if (d == 0) {
    return verdict(Verdict::zero_denominator);
  }
  return number(minus, Rational(integer_of(numerator), d),
                without_leading_zeros(numerator) + "/" + without_leading_zeros(denominator));
}

// 'e' or 'E', a sign and digits, within max_exponent; false for anything else, with the reader
// marked where the exponent is beyond it.
bool take_exponent(Reader& reader, long& exponent) {
  const bool minus = take_sign(reader);
  const std::string_view digits = take_digits(reader);
  if (digits.empty()) {
    return false;
  }
  long magnitude = 0;
  for (const char c : digits) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > max_exponent) {
      reader.exponent_too_large = true;
      return false;
    }
  }
  exponent = minus ? -magnitude : magnitude;
  return true;
}

// Digits, a decimal separator with more digits, and an exponent, the whole part already taken.
Parsed decimal(Reader& reader, bool minus, std::string_view whole) {
  std::string typed = without_leading_zeros(whole);
  std::string_view fractional;
  if (!reader.rest.empty() && (reader.rest.front() == ',' || reader.rest.front() == '.')) {
    reader.rest.remove_prefix(1);
    fractional = take_digits(reader);
    // The steps write every decimal with the comma, the school's, whichever was typed.
    if (!fractional.empty()) {
      typed += ',';
      typed += fractional;
    }
  }
  if (reader.too_long) {
    return verdict(Verdict::too_long);
  }
  if (whole.empty() && fractional.empty()) {
    return verdict(Verdict::not_a_number);
  }
  long exponent = 0;
  if (take(reader, "e") || take(reader, "E")) {
    if (!take_exponent(reader, exponent)) {
      if (reader.exponent_too_large) {
        return verdict(Verdict::exponent_too_large);
      }
      return verdict(reader.too_long ? Verdict::too_long : Verdict::not_a_number);
    }
    typed += "·10" + superscript(exponent);
  }
  if (!reader.rest.empty()) {
    return verdict(Verdict::not_a_number);
  }
  std::string mantissa(whole);
  mantissa += fractional;
  const long scale = exponent - static_cast<long>(fractional.size());
  Rational value = integer_of(mantissa);
  if (scale >= 0) {
    value *= power_of_ten(static_cast<unsigned>(scale));
  } else {
    value /= power_of_ten(static_cast<unsigned>(-scale));
  }
  return number(minus, value, typed);
}

}  // namespace

Parsed parse_number(std::string_view token) {
  Reader reader{token};
  const bool minus = take_sign(reader);
  const std::string_view whole = take_digits(reader);
  if (reader.too_long) {
    return verdict(Verdict::too_long);
  }
  if (!whole.empty() && take(reader, "/")) {
    return fraction(reader, minus, whole);
  }
  return decimal(reader, minus, whole);
}

}  // namespace exact
