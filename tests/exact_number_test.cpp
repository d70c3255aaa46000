// The notebook's reading of one typed number: the forms it takes, with the value and the text
// the steps show; the tokens it refuses, and why; the limits of its size.
#include <gtest/gtest.h>

#include <string>

#include "exact.h"

namespace {

using exact::max_digits;
using exact::max_exponent;
using exact::parse_number;
using exact::Rational;
using exact::Verdict;

struct Good {
  const char* token;
  Rational value;
  const char* typed;
};

void PrintTo(const Good& g, std::ostream* out) { *out << g.token; }

Rational ratio(long n, long d) { return {n, d}; }

class GoodNumbers : public testing::TestWithParam<Good> {};

TEST_P(GoodNumbers, GiveTheExactValueAndTheTypedText) {
  const auto parsed = parse_number(GetParam().token);
  ASSERT_EQ(parsed.verdict, Verdict::number) << GetParam().token;
  EXPECT_EQ(parsed.coefficient.value, GetParam().value) << parsed.coefficient.value.str();
  EXPECT_EQ(parsed.coefficient.typed, GetParam().typed);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, GoodNumbers,
    testing::Values(Good{"5", 5, "5"}, Good{"-5", -5, "5"}, Good{"+5", 5, "5"}, Good{"−5", -5, "5"},
                    Good{"0", 0, "0"}, Good{"-0", 0, "0"}, Good{"007", 7, "7"},
                    Good{"2,5", ratio(5, 2), "2,5"}, Good{"-0.75", ratio(-3, 4), "0,75"},
                    Good{",5", ratio(1, 2), "0,5"}, Good{".5", ratio(1, 2), "0,5"},
                    Good{"5.", 5, "5"}, Good{"2,50", ratio(5, 2), "2,50"},
                    Good{"1e-3", ratio(1, 1000), "1·10⁻³"}, Good{"1e−3", ratio(1, 1000), "1·10⁻³"},
                    Good{"2,5E4", 25'000, "2,5·10⁴"}, Good{"-4.2e+1", -42, "4,2·10¹"},
                    Good{"3e0", 3, "3·10⁰"}, Good{"1/3", ratio(1, 3), "1/3"},
                    Good{"-7/2", ratio(-7, 2), "7/2"}, Good{"−6/4", ratio(-3, 2), "6/4"},
                    Good{"04/06", ratio(2, 3), "4/6"}, Good{"0/5", 0, "0/5"}));

struct Bad {
  const char* token;
  Verdict verdict;
};

void PrintTo(const Bad& b, std::ostream* out) { *out << b.token; }

class BadTokens : public testing::TestWithParam<Bad> {};

TEST_P(BadTokens, AreRefusedWithTheirReason) {
  EXPECT_EQ(parse_number(GetParam().token).verdict, GetParam().verdict) << GetParam().token;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, BadTokens,
    testing::Values(Bad{"", Verdict::not_a_number}, Bad{"x", Verdict::not_a_number},
                    Bad{"x^2", Verdict::not_a_number}, Bad{"2x", Verdict::not_a_number},
                    Bad{"2,5,5", Verdict::not_a_number}, Bad{"1.2.3", Verdict::not_a_number},
                    Bad{"--3", Verdict::not_a_number}, Bad{"+-3", Verdict::not_a_number},
                    Bad{"-", Verdict::not_a_number}, Bad{",", Verdict::not_a_number},
                    Bad{"e5", Verdict::not_a_number}, Bad{"1e", Verdict::not_a_number},
                    Bad{"1e+", Verdict::not_a_number}, Bad{"1/", Verdict::not_a_number},
                    Bad{"/2", Verdict::not_a_number}, Bad{"1/-2", Verdict::not_a_number},
                    Bad{"1,5/2", Verdict::not_a_number}, Bad{"1/2,5", Verdict::not_a_number},
                    Bad{"1/2/3", Verdict::not_a_number}, Bad{"1/2e3", Verdict::not_a_number},
                    Bad{"1 2", Verdict::not_a_number}, Bad{"½", Verdict::not_a_number},
                    Bad{"1/0", Verdict::zero_denominator},
                    Bad{"-3/000", Verdict::zero_denominator}));

std::string digits(std::size_t count) { return std::string(count, '7'); }

TEST(NumberLimits, TheMostDigitsAreRead) {
  const auto parsed = parse_number(digits(max_digits));
  ASSERT_EQ(parsed.verdict, Verdict::number);
  EXPECT_EQ(parsed.coefficient.typed.size(), max_digits);
}

TEST(NumberLimits, OneDigitMoreIsTooLongInEachPart) {
  const std::string half = digits(max_digits / 2);
  for (const std::string& token :
       {digits(max_digits + 1), "-" + digits(max_digits + 1), half + "," + half + "7",
        half + "/" + half + "7", "0," + digits(max_digits), half + "e1" + digits(max_digits)}) {
    EXPECT_EQ(parse_number(token).verdict, Verdict::too_long) << token.size() << " characters";
  }
}

TEST(NumberLimits, TooLongIsFoundBeforeTheEndOfTheToken) {
  // The letter after the limit is never reached: the digits alone are too many.
  EXPECT_EQ(parse_number(digits(max_digits + 1) + "x").verdict, Verdict::too_long);
}

TEST(NumberLimits, ExponentsWithinTheLimitAreExact) {
  const exact::Integer power = boost::multiprecision::pow(exact::Integer(10), max_exponent);
  const auto large = parse_number("1e" + std::to_string(max_exponent));
  ASSERT_EQ(large.verdict, Verdict::number);
  EXPECT_EQ(large.coefficient.value, Rational(power));
  const auto small = parse_number("-1e-" + std::to_string(max_exponent));
  ASSERT_EQ(small.verdict, Verdict::number);
  EXPECT_EQ(small.coefficient.value, Rational(-1, power));
}

TEST(NumberLimits, ExponentsBeyondTheLimitAreTooLarge) {
  for (const std::string& token :
       {"1e" + std::to_string(max_exponent + 1), "1e-" + std::to_string(max_exponent + 1),
        std::string("1e99999"), std::string("2,5E99999"), std::string("1e99999999999999999999")}) {
    EXPECT_EQ(parse_number(token).verdict, Verdict::exponent_too_large) << token;
  }
}

}  // namespace
