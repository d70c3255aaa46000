#include "sessions.h"

#include <cstdint>
#include <cstdlib>
#include <random>

namespace sessions {

namespace {

// minstd_rand's sequence is fixed by the C++ standard, so every library makes the same sessions.
using Random = std::minstd_rand;

// Any fixed seed will do: what matters is that every run gets the same sessions.
constexpr Random::result_type session_seed = 20261220;

// A whole number in [low, high].
long whole(Random& random, long low, long high) {
  return low + static_cast<long>(random() % static_cast<std::uint_fast32_t>(high - low + 1));
}

void append_whole(std::string& text, long value) {
  text += std::to_string(value);
  text += ' ';
}

// A number with two decimals, written as people type it: "-12.05", "0.5" is "0.50".
void append_hundredths(std::string& text, long hundredths) {
  if (hundredths < 0) {
    text += '-';
  }
  const long magnitude = std::labs(hundredths);
  text += std::to_string(magnitude / 100);
  text += '.';
  text += static_cast<char>('0' + magnitude / 10 % 10);
  text += static_cast<char>('0' + magnitude % 10);
  text += ' ';
}

void end_line(std::string& text) { text.back() = '\n'; }

// a(x - r1)(x - r2) with whole a, r1 < r2.
void append_whole_two_roots(std::string& text, Random& random) {
  const long a = whole(random, 1, 9);
  const long r1 = whole(random, -20, 19);
  const long r2 = whole(random, r1 + 1, 20);
  append_whole(text, a);
  append_whole(text, -a * (r1 + r2));
  append_whole(text, a * r1 * r2);
}

// a > 0 and c < 0 make the discriminant positive; the roots are irrational in general, so the
// program writes them to full precision.
void append_decimal_two_roots(std::string& text, Random& random) {
  append_hundredths(text, whole(random, 10, 999));
  append_hundredths(text, whole(random, -5000, 5000));
  append_hundredths(text, whole(random, -5000, -1));
}

// a(x - m)^2: the discriminant is exactly 0.
void append_one_root(std::string& text, Random& random) {
  const long a = whole(random, 1, 9);
  const long m = whole(random, -9, 9);
  append_whole(text, a);
  append_whole(text, 2 * a * m);
  append_whole(text, a * m * m);
}

// c = b^2 + k with k >= 1 makes b^2 - 4ac negative for every a >= 1.
void append_no_root(std::string& text, Random& random) {
  const long a = whole(random, 1, 9);
  const long b = whole(random, -9, 9);
  append_whole(text, a);
  append_whole(text, b);
  append_whole(text, b * b + whole(random, 1, 9));
}

void append_cycle(std::string& text, Random& random) {
  const long kind = whole(random, 0, 99);
  if (kind < 28) {
    append_whole_two_roots(text, random);
  } else if (kind < 55) {
    append_decimal_two_roots(text, random);
  } else if (kind < 75) {
    append_one_root(text, random);
  } else if (kind < 98) {
    append_no_root(text, random);
  } else {
    // a = 0 alone on its line: the next number read after the rejection is the next cycle's a.
    append_whole(text, 0);
  }
  end_line(text);
}

// The notebook reads a decimal comma as it reads a point.
void with_decimal_commas(std::string& text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '.') {
      text[i] = ',';
    }
  }
}

void append_notebook_equation(std::string& text, Random& random, bool commas) {
  const std::size_t start = text.size();
  append_cycle(text, random);
  if (text.compare(start, std::string::npos, "0\n") == 0) {
    text.resize(start);
    append_whole(text, 0);
    append_whole(text, whole(random, -9, 9));
    append_whole(text, whole(random, -9, 9));
    end_line(text);
  }
  if (commas) {
    with_decimal_commas(text, start);
  }
}

}  // namespace

std::string notebook_input(std::size_t equations) {
  std::string text;
  Random random{session_seed};
  for (std::size_t i = 0; i < equations; ++i) {
    append_notebook_equation(text, random, i % 2 == 1);
  }
  return text;
}

std::string input(Mode mode, std::size_t cycles) {
  std::string text = std::to_string(static_cast<int>(mode)) + "\n";
  Random random{session_seed};
  for (std::size_t i = 0; i < cycles; ++i) {
    append_cycle(text, random);
  }
  return text;
}

}  // namespace sessions
