// Writing numbers: the examples the program is known by, its edge cases, and agreement with
// printf's "%.6g" under the C locale (exponent widened to three digits) over a large sample.
#include <gtest/gtest.h>

#include <locale.h>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "notation.h"
#include "scoped_locale.h"

namespace {

std::string written(float value) {
  char text[console::number_text_capacity];
  return {text, console::format_number(value, text)};
}

std::string written_integer(std::int32_t value) {
  char text[console::number_text_capacity];
  return {text, console::format_integer(value, text)};
}

// printf's general notation, with the exponent reformatted to at least three digits. printf
// has no variant that is given a locale: this thread alone takes the C locale for the call.
std::string reference(float value) {
  char text[64];
  const locale_t previous = uselocale(testing_support::c_locale());
  std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value));
  uselocale(previous);
  std::string result = text;
  const auto mark = result.find('e');
  if (mark == std::string::npos) {
    return result;
  }
  const int exponent = std::stoi(result.substr(mark + 1));
  std::snprintf(text, sizeof text, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return result.substr(0, mark) + text;
}

struct Example {
  float value;
  const char* text;
};

TEST(Notation, KnownExamples) {
  const Example examples[] = {
      {2.0f, "2"},
      {0.5f, "0.5"},
      {-1.0f, "-1"},
      {1.0f / 3.0f, "0.333333"},
      {100000.0f, "100000"},
      {123456.0f, "123456"},
      {1000000.0f, "1e+006"},
      {1234567.0f, "1.23457e+006"},
      {1e12f, "1e+012"},
      {0.0001f, "0.0001"},
      {0.00001f, "1e-005"},
      {2.5e-7f, "2.5e-007"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {1234565.0f, "1.23456e+006"},
      {1234575.0f, "1.23458e+006"},
      {100000.5f, "100000"},
      {999999.5f, "1e+006"},
      {0.0f, "0"},
      {-0.0f, "-0"},
      {std::numeric_limits<float>::max(), "3.40282e+038"},
      {-std::numeric_limits<float>::max(), "-3.40282e+038"},
      {std::numeric_limits<float>::denorm_min(), "1.4013e-045"},
      {std::numeric_limits<float>::min(), "1.17549e-038"},
      {14.866068840026855f, "14.8661"},
      {-19.8661f, "-19.8661"},
      {5e-20f, "5e-020"},
      {1e38f, "1e+038"},
      {0.000099999f, "9.9999e-005"},
  };
  for (const Example& example : examples) {
    EXPECT_EQ(written(example.value), example.text) << "for " << example.text;
  }
}

TEST(Notation, NanHasNoSign) {
  EXPECT_EQ(written(std::numeric_limits<float>::quiet_NaN()), "nan");
  EXPECT_EQ(written(-std::numeric_limits<float>::quiet_NaN()), "nan");
  EXPECT_EQ(written(std::bit_cast<float>(0xFFC00001u)), "nan");
}

TEST(Notation, Integers) {
  EXPECT_EQ(written_integer(0), "0");
  EXPECT_EQ(written_integer(-1), "-1");
  EXPECT_EQ(written_integer(1234567), "1234567");
  EXPECT_EQ(written_integer(std::numeric_limits<std::int32_t>::max()), "2147483647");
  EXPECT_EQ(written_integer(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

// Values where the notation, or the last digit, changes: a few neighbours on each side of the
// point where six significant digits round up to the next power of ten, for every power of ten
// in the single-precision range, and of the powers themselves.
std::vector<float> values_near_rounding_boundaries() {
  std::vector<float> values;
  for (int power = -46; power <= 39; ++power) {
    const long double ten_to_power = std::pow(10.0L, power);
    for (const long double boundary : {ten_to_power * (1 - 5e-7L), ten_to_power}) {
      float value = static_cast<float>(boundary);
      for (int step = 0; step < 8; ++step) {
        value = std::nextafter(value, 0.0f);
      }
      for (int step = 0; step < 17; ++step) {
        values.push_back(value);
        values.push_back(-value);
        value = std::nextafter(value, std::numeric_limits<float>::infinity());
      }
    }
  }
  return values;
}

// Exact halfway cases, where the even digit must win: the integers ending in 5 that have seven
// digits, and the halves of the integers that have six.
std::vector<float> exact_halfway_values() {
  std::vector<float> values;
  for (int n = 1000005; n < 10000000; n += 10) {
    values.push_back(static_cast<float>(n));
  }
  for (int n = 100000; n < 1000000; ++n) {
    values.push_back(static_cast<float>(n) + 0.5f);
  }
  return values;
}

std::vector<float> random_finite_values(std::size_t count) {
  std::mt19937 random(20261220);
  std::vector<float> values;
  while (values.size() < count) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(value)) {
      values.push_back(value);
    }
  }
  return values;
}

std::vector<float> reference_sample() {
  std::vector<float> values = random_finite_values(1'000'000);
  for (const auto& more : {values_near_rounding_boundaries(), exact_halfway_values()}) {
    values.insert(values.end(), more.begin(), more.end());
  }
  return values;
}

void expect_matches_reference(const std::vector<float>& values,
                              const std::vector<std::string>& expected) {
  std::size_t mismatches = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (written(values[i]) != expected[i]) {
      ADD_FAILURE() << "bits 0x" << std::hex << std::bit_cast<std::uint32_t>(values[i])
                    << ": wrote " << written(values[i]) << ", expected " << expected[i];
      if (++mismatches == 20) {
        return;
      }
    }
  }
}

std::vector<std::string> references(const std::vector<float>& values) {
  std::vector<std::string> expected;
  expected.reserve(values.size());
  for (const float value : values) {
    expected.push_back(reference(value));
  }
  return expected;
}

TEST(Notation, AgreesWithPrintfOverAMillionValues) {
  const std::vector<float> values = reference_sample();
  expect_matches_reference(values, references(values));
}

// The notation does not follow the locale: under one whose decimal point is "," the digits
// are those printf gives under the C locale.
TEST(Notation, SameUnderACommaLocale) {
  const std::vector<float> values = random_finite_values(100'000);
  const std::vector<std::string> expected = references(values);
  const testing_support::ScopedLocale comma_locale("ru_RU.UTF-8");
  ASSERT_TRUE(comma_locale.set()) << "the locale ru_RU.UTF-8 is needed for this test";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  expect_matches_reference(values, expected);
  EXPECT_EQ(written(0.5f), "0.5");
}

}  // namespace
