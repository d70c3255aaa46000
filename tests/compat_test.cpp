// The C library's way of the floating-point conversions, which the page takes, gives what
// <charconv> gives where the C++ library has both: the same text for every kind of double, the
// same value and the same end for every form a reading hands over, under the C locale and under
// one whose decimal point is ",".
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <system_error>

#include "bit_cast.h"
#include "float_chars.h"
#include "locales.h"
#include "scoped_locale.h"

namespace {

std::string written_by_std(double value, int precision) {
  char text[512];
  const auto result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
  return {text, result.ptr};
}

std::string written_by_c_library(double value, int precision) {
  char text[512];
  const auto result =
      compat::by_c_library::to_chars_general(text, text + sizeof text, value, precision);
  EXPECT_EQ(result.ec, std::errc{});
  return {text, result.ptr};
}

// Doubles of every binade and kind: random bits, the floats the screen shows, halfway cases of
// six digits, the subnormals, the infinities and zeros.
std::vector<double> doubles_of_every_kind() {
  std::mt19937_64 random(20270104);
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.5,
                                1e6,
                                1234565,
                                1234575,
                                999999.5,
                                100000.5,
                                1e-5,
                                2.5e-7,
                                HUGE_VAL,
                                -HUGE_VAL,
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::max()};
  for (int i = 0; i < 20'000; ++i) {
    const double value = compat::bit_cast<double>(random());
    if (!std::isnan(value)) {
      values.push_back(value);
    }
    values.push_back(
        static_cast<double>(compat::bit_cast<float>(static_cast<std::uint32_t>(random()))));
  }
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }),
               values.end());
  return values;
}

void expect_same_texts() {
  for (const double value : doubles_of_every_kind()) {
    for (const int precision : {1, 6, 17, 30}) {
      ASSERT_EQ(written_by_c_library(value, precision), written_by_std(value, precision))
          << std::hexfloat << value << " at precision " << precision;
    }
  }
}

// What a reading hands over, and what it never does but from_chars must still refuse or stop at.
const char* const texts_to_read[] = {"0.5",
                                     "0.12345678901234567890123456789e5",
                                     "0.1e-400",
                                     "0.1e400",
                                     "0.1e-310",
                                     "0.24703e-323",
                                     "0.99999999999999999999e309",
                                     "-0.5e3",
                                     "1.5e",
                                     "1.5e+",
                                     "1.5e-2x",
                                     "12abc",
                                     ".5",
                                     "5.",
                                     "-",
                                     "",
                                     ".",
                                     "e5",
                                     "0.5E2",
                                     "7e0001",
                                     "0x1p3",
                                     "+1",
                                     " 1"};

void expect_same_values() {
  for (const std::string text : texts_to_read) {
    double by_std = -7;
    double by_c_library = -7;
    const auto std_result = std::from_chars(text.data(), text.data() + text.size(), by_std);
    const auto c_result =
        compat::by_c_library::from_chars(text.data(), text.data() + text.size(), by_c_library);
    EXPECT_EQ(c_result.ec, std_result.ec) << text;
    EXPECT_EQ(c_result.ptr - text.data(), std_result.ptr - text.data()) << text;
    if (std_result.ec == std::errc{}) {
      EXPECT_EQ(compat::bit_cast<std::uint64_t>(by_c_library),
                compat::bit_cast<std::uint64_t>(by_std))
          << text;
    }
  }
}

TEST(FloatChars, CLibraryWritesAsToChars) { expect_same_texts(); }

TEST(FloatChars, CLibraryReadsAsFromChars) { expect_same_values(); }

TEST(FloatChars, CommaDecimalPointChangesNothingLocale) {
  ASSERT_TRUE(testing_support::is_ready(testing_support::german_latin_1));
  const testing_support::ScopedLocale comma(testing_support::german_latin_1.name);
  ASSERT_TRUE(comma.set());
  expect_same_texts();
  expect_same_values();
}

// Only the plain decimal form is taken: from_chars's infinity and NaN are no numbers a reading
// hands over.
TEST(FloatChars, CLibraryTakesNoInfinityOrNan) {
  for (const std::string text : {"inf", "nan", "-infinity"}) {
    double value = -7;
    const auto result =
        compat::by_c_library::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(result.ec, std::errc::invalid_argument) << text;
    EXPECT_EQ(result.ptr, text.data()) << text;
    EXPECT_EQ(value, -7) << text;
  }
}

TEST(FloatChars, TooSmallRoomIsRefused) {
  char text[4];
  EXPECT_EQ(compat::by_c_library::to_chars_general(text, text + sizeof text, 1.0 / 3, 6).ec,
            std::errc::value_too_large);
}

TEST(BitCast, GivesTheBits) {
  EXPECT_EQ(compat::bit_cast<std::uint32_t>(1.0F), 0x3F800000U);
  EXPECT_EQ(compat::bit_cast<std::uint64_t>(-0.0), 0x8000000000000000U);
  EXPECT_EQ(compat::bit_cast<float>(0x7F800000U), std::numeric_limits<float>::infinity());
}

}  // namespace
