// The C++ floor of the notebook's benchmark: what bench/floor.py does, with Boost's cpp_rational.
// For each equation of standard input (three numbers a line: integers, decimals with a comma or a
// point, fractions) the discriminant and the exact roots, with no steps; square factors come out
// of the root by the primes up to 10,000 and a leftover that is itself a perfect square. One line
// a root is written, so that the work cannot be skipped.
#include <boost/multiprecision/cpp_int.hpp>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Integer = boost::multiprecision::cpp_int;
using Rational = boost::multiprecision::cpp_rational;

constexpr unsigned search_bound = 10'000;

std::vector<unsigned> small_primes() {
  std::vector<bool> composite(search_bound + 1);
  std::vector<unsigned> primes;
  for (unsigned p = 2; p <= search_bound; ++p) {
    if (!composite[p]) {
      primes.push_back(p);
      for (unsigned m = p * p; m <= search_bound; m += p) {
        composite[m] = true;
      }
    }
  }
  return primes;
}

// "-12,5", "3.25", "7/9", "42": what the benchmark's equations hold.
Rational number(std::string token) {
  for (char& c : token) {
    if (c == ',') {
      c = '.';
    }
  }
  const auto point = token.find('.');
  if (point == std::string::npos) {
    return Rational(token);
  }
  const std::size_t decimals = token.size() - point - 1;
  token.erase(point, 1);
  return Rational(Integer(token), boost::multiprecision::pow(Integer(10), decimals));
}

// n > 0 as outside² · inside.
std::pair<Integer, Integer> square_free_split(Integer n, const std::vector<unsigned>& primes) {
  Integer outside = 1;
  Integer inside = 1;
  for (const unsigned p : primes) {
    if (Integer(p) * p > n) {
      break;
    }
    const unsigned square = p * p;
    while (n % square == 0) {
      n /= square;
      outside *= p;
    }
    if (n % p == 0) {
      n /= p;
      inside *= p;
    }
  }
  const Integer root = boost::multiprecision::sqrt(n);
  if (root * root == n) {
    return {outside * root, inside};
  }
  return {outside, inside * n};
}

// √x of x ≥ 0 as outside·√inside.
std::pair<Rational, Integer> square_root(const Rational& x, const std::vector<unsigned>& primes) {
  const Integer denominator = boost::multiprecision::denominator(x);
  auto [outside, inside] =
      square_free_split(boost::multiprecision::numerator(x) * denominator, primes);
  return {Rational(outside, denominator), inside};
}

void write_roots(const Rational& a, const Rational& b, const Rational& c,
                 const std::vector<unsigned>& primes, std::ostream& out) {
  if (a == 0) {
    if (b != 0) {
      out << Rational(-c / b) << '\n';
    }
    return;
  }
  const Rational d = b * b - 4 * a * c;
  const Rational two_a = 2 * a;
  if (d < 0) {
    const auto [outside, inside] = square_root(-d, primes);
    out << Rational(-b / two_a) << " ± " << Rational(outside / two_a) << "·i√" << inside << '\n';
    return;
  }
  const auto [outside, inside] = square_root(d, primes);
  if (inside == 1) {
    out << Rational((-b - outside) / two_a) << '\n' << Rational((-b + outside) / two_a) << '\n';
    return;
  }
  out << Rational(-b / two_a) << " ± " << Rational(outside / two_a) << "·√" << inside << '\n';
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  const std::vector<unsigned> primes = small_primes();
  std::ostringstream out;
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream words(line);
    std::string a;
    std::string b;
    std::string c;
    if (words >> a >> b >> c) {
      write_roots(number(a), number(b), number(c), primes, out);
    }
  }
  std::cout << out.str();
}
