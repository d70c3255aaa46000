// Reading numbers from a stream of characters: the rules, their edge cases, inputs of millions of
// digits, and agreement with strtod under the C locale followed by rounding to float.
#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "memory_source.h"
#include "reading.h"
#include "reference_reading.h"
#include "scoped_locale.h"

namespace {

using console::Reading;
using testing_support::MemorySource;

// Characters from pieces, each repeated: millions of digits without holding them.
struct Piece {
  // With `times`, this stands for the text written out that many times in a row: {"0", 3} reads as
  // "000".
  std::string text;
  std::size_t times = 1;
};

// A character source over the pieces in order, with the `peek` and `advance` that `scan_number`
// reads through. The position is the piece, the repetition within it and the offset within its
// text, so a hundred million zeros cost one stored character.
struct PiecesSource {
  std::vector<Piece> pieces;
  std::size_t piece = 0;
  std::size_t repetition = 0;
  std::size_t offset = 0;
  std::size_t taken = 0;

  // Moving on to the next piece is left to this call: `advance` merely counts a finished
  // repetition. The loop also passes over pieces with empty text or zero times, so indexing
  // `text[offset]` stays in range. Once the pieces run out, each further call gives the end of
  // input again.
  int peek() {
    while (piece < pieces.size() &&
           (repetition == pieces[piece].times || pieces[piece].text.empty())) {
      ++piece;
      repetition = 0;
      offset = 0;
    }
    // The cast keeps a byte above 127 from turning into a negative number where char is signed.
    return piece < pieces.size() ? static_cast<unsigned char>(pieces[piece].text[offset])
                                 : console::end_of_input;
  }
  // Call it after a `peek` that gave a character. Past the last repetition the position still
  // names the finished piece until `peek` moves on, and past the last piece there is no text to
  // index.
  void advance() {
    ++taken;
    if (++offset == pieces[piece].text.size()) {
      offset = 0;
      ++repetition;
    }
  }
};

// What a number too large for a float leaves in the target, with the number's sign, while the
// reading itself is reported as failed.
constexpr float largest = std::numeric_limits<float>::max();

struct NumberCase {
  const char* input;
  Reading reading;
  float value;
  std::size_t taken;  // characters the reading takes, white space included
};

// Floats are compared through this text because == holds 0 and -0 equal and the tests must tell
// them apart. The bit pattern makes the comparison exact, and the hexadecimal form makes a
// mismatch readable: 1.0f has the pattern 0x3f800000.
std::string bits(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a (0x%08x)", static_cast<double>(value),
                std::bit_cast<std::uint32_t>(value));
  return text;
}

// A failed reading still takes what it accepted before the failure: "1e+" loses all three
// characters, while "x" loses none. A number ends before the first character that cannot continue
// it, so "1.2.3" gives 1.2 and leaves ".3". The 3.40282356...e38 rows surround the halfway point
// above the largest float, about 3.40282356780e38: below it the value rounds down to the largest,
// above it the reading fails. Underflow is no failure and keeps the sign, as "-1e-50" shows.
constexpr NumberCase number_rules[] = {
    {"1", Reading::number, 1.0f, 1},
    {"  \t\n\v\f\r7 ", Reading::number, 7.0f, 8},
    {"1.2.3", Reading::number, 1.2f, 3},
    {".3", Reading::number, 0.3f, 2},
    {"-.5", Reading::number, -0.5f, 3},
    {"+2.", Reading::number, 2.0f, 3},
    {"2,5", Reading::number, 2.0f, 1},
    {",5", Reading::failed, 0.0f, 0},
    {"1e", Reading::failed, 0.0f, 2},
    {"1e+", Reading::failed, 0.0f, 3},
    {"1ex", Reading::failed, 0.0f, 2},
    {"1e5", Reading::number, 100000.0f, 3},
    {"1E-2x", Reading::number, 0.01f, 4},
    {"1e+0", Reading::number, 1.0f, 4},
    {".e1", Reading::failed, 0.0f, 1},
    {"-", Reading::failed, 0.0f, 1},
    {".", Reading::failed, 0.0f, 1},
    {"+-1", Reading::failed, 0.0f, 1},
    {"x", Reading::failed, 0.0f, 0},
    {"\xA0"
     "1",
     Reading::failed, 0.0f, 0},
    {"\xC0", Reading::failed, 0.0f, 0},
    {"inf", Reading::failed, 0.0f, 0},
    {"nan", Reading::failed, 0.0f, 0},
    {"0x10", Reading::number, 0.0f, 1},
    {"1e39", Reading::failed, largest, 4},
    {"-1e39", Reading::failed, -largest, 5},
    {"1e400", Reading::failed, largest, 5},
    {"3.4028235e38", Reading::number, largest, 12},
    {"3.4028235677e38", Reading::number, largest, 15},
    {"3.4028235678e38", Reading::failed, largest, 15},
    {"3.402824e38", Reading::failed, largest, 11},
    {"-1e-50", Reading::number, -0.0f, 6},
    {"1e-50", Reading::number, 0.0f, 5},
    {"1e-400", Reading::number, 0.0f, 6},
    {"1.4e-45", Reading::number, std::numeric_limits<float>::denorm_min(), 7},
    {"-0", Reading::number, -0.0f, 2},
    {"0e99999999999", Reading::number, 0.0f, 13},
    {"1e-99999999999", Reading::number, 0.0f, 14},
    {"1e99999999999", Reading::failed, largest, 13},
    {"000000000000000000000000001.5", Reading::number, 1.5f, 29},
    {"", Reading::nothing, 0.0f, 0},
    {" \n\n ", Reading::nothing, 0.0f, 4},
};

TEST(ReadNumber, Rules) {
  for (const NumberCase& c : number_rules) {
    MemorySource in{c.input};
    // A value that no row expects, so a failed reading that forgot to store its 0 or its clamped
    // value would show.
    float value = 12345.0f;
    EXPECT_EQ(console::scan_number(in, value), c.reading) << "input \"" << c.input << '"';
    // On `nothing` the target is not written, so the row's value has no meaning and is not
    // compared.
    if (c.reading != Reading::nothing) {
      EXPECT_EQ(bits(value), bits(c.value)) << "input \"" << c.input << '"';
    }
    // Taking one character too many would pass the checks above but spoil the next reading from
    // the same source.
    EXPECT_EQ(in.taken(), c.taken) << "input \"" << c.input << '"';
  }
}

TEST(ReadNumber, NothingLeavesTheTargetAlone) {
  MemorySource in{"   "};
  float value = 42.0f;
  EXPECT_EQ(console::scan_number(in, value), Reading::nothing);
  EXPECT_EQ(value, 42.0f);
}

TEST(ReadNumber, OneLineFeedsSeveralReadings) {
  MemorySource in{"1 -3 2\n"};
  float a = 0, b = 0, c = 0;
  EXPECT_EQ(console::scan_number(in, a), Reading::number);
  EXPECT_EQ(console::scan_number(in, b), Reading::number);
  EXPECT_EQ(console::scan_number(in, c), Reading::number);
  EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(b, -3.0f);
  EXPECT_EQ(c, 2.0f);
  // The last reading stops at the line's end without taking it; the spaces between the numbers
  // were skipped by the reading that followed them.
  EXPECT_EQ(in.peek(), '\n');
}

// The exact decimal expansion of 1 + units * 2^-unit_bits (at most 60 bits), by long division,
// rather than through long double, which is double on armhf and would round such sums.
std::string one_and_units(std::uint64_t units, int unit_bits) {
  // Masks the fraction: the bits below the binary point, which sits `unit_bits` from the right.
  // `units` must be less than 2^unit_bits, or the first step would give something other than one
  // digit.
  const std::uint64_t below_one = (std::uint64_t{1} << unit_bits) - 1;
  std::string digits = "1.";
  // Each step moves one decimal digit above the binary point and keeps the rest. For units 1 and
  // unit_bits 2, a quarter: 10 gives digit 2 and leaves 2, then 20 gives digit 5 and leaves 0, so
  // the text is "1.25". Multiplying by ten brings in a factor of two, so the remainder reaches
  // zero after at most `unit_bits` steps.
  while (units != 0) {
    // This is where the limit of 60 bits comes from: ten times a value below 2^60 still fits in 64
    // bits.
    units *= 10;
    digits += static_cast<char>('0' + (units >> unit_bits));
    units &= below_one;
  }
  return digits;
}

// A value is rounded to double first and then to float. 1 + 2^-24 + 2^-60 lies just above the
// float halfway point 1 + 2^-24, but so close to it that the double is the halfway point itself,
// which then goes to the even float, 1.
TEST(ReadNumber, RoundsToDoubleThenToFloat) {
  // In units of 2^-60, 2^36 is 2^-24 and the added 1 is 2^-60. Doubles just above 1 are 2^-52
  // apart, so that last unit is lost in the first rounding; rounding straight to float would have
  // gone up instead.
  const std::string text = one_and_units((std::uint64_t{1} << 36) + 1, 60);
  MemorySource in{text};
  float value = 0;
  EXPECT_EQ(console::scan_number(in, value), Reading::number);
  EXPECT_EQ(bits(value), bits(1.0f));
}

struct IntegerCase {
  const char* input;
  Reading reading;
  std::int32_t value;
  std::size_t taken;
};

using limits = std::numeric_limits<std::int32_t>;
// A leading zero does not mean octal, so "010" is ten, and "2.5" stops before the point. A value
// out of range is clamped to the nearer limit and fails, but its digits are taken to the last one,
// 29 of them for the 29 nines, so none is left behind to be read as another number.
constexpr IntegerCase integer_rules[] = {
    {"0", Reading::number, 0, 1},
    {" +2", Reading::number, 2, 3},
    {"02", Reading::number, 2, 2},
    {"010", Reading::number, 10, 3},
    {"0x1", Reading::number, 0, 1},
    {"2.5", Reading::number, 2, 1},
    {"-1", Reading::number, -1, 2},
    {"-0", Reading::number, 0, 2},
    {"2147483647", Reading::number, limits::max(), 10},
    {"-2147483648", Reading::number, limits::min(), 11},
    {"2147483648", Reading::failed, limits::max(), 10},
    {"-2147483649", Reading::failed, limits::min(), 11},
    {"99999999999999999999999999999", Reading::failed, limits::max(), 29},
    {"-99999999999999999999999999999", Reading::failed, limits::min(), 30},
    {"x", Reading::failed, 0, 0},
    {"-", Reading::failed, 0, 1},
    {"\n\n", Reading::nothing, 0, 2},
};

TEST(ReadInteger, Rules) {
  for (const IntegerCase& c : integer_rules) {
    MemorySource in{c.input};
    std::int32_t value = 12345;
    EXPECT_EQ(console::scan_integer(in, value), c.reading) << "input \"" << c.input << '"';
    if (c.reading != Reading::nothing) {
      EXPECT_EQ(value, c.value) << "input \"" << c.input << '"';
    }
    EXPECT_EQ(in.taken(), c.taken) << "input \"" << c.input << '"';
  }
}

// The random strings below and the fuzz targets judge the readings by the reference readings, so
// the references must themselves keep the rules, failures and the characters they take included.
TEST(ReferenceReading, KeepsTheRules) {
  // The same tables drive the tests of the readings themselves, so a row added there is checked
  // against the references as well.
  for (const NumberCase& c : number_rules) {
    const testing_support::ReferenceReading<float> expected =
        testing_support::reference_number(c.input);
    EXPECT_EQ(expected.reading, c.reading) << "input \"" << c.input << '"';
    if (c.reading != Reading::nothing) {
      EXPECT_EQ(bits(expected.value), bits(c.value)) << "input \"" << c.input << '"';
    }
    EXPECT_EQ(expected.taken, c.taken) << "input \"" << c.input << '"';
  }
  for (const IntegerCase& c : integer_rules) {
    const testing_support::ReferenceReading<std::int32_t> expected =
        testing_support::reference_integer(c.input);
    EXPECT_EQ(expected.reading, c.reading) << "input \"" << c.input << '"';
    if (c.reading != Reading::nothing) {
      EXPECT_EQ(expected.value, c.value) << "input \"" << c.input << '"';
    }
    EXPECT_EQ(expected.taken, c.taken) << "input \"" << c.input << '"';
  }
}

// The exact decimal expansion of 1 + 2^-24 + 2^-53: halfway between two doubles, the lower of
// which (even) is halfway between the floats 1 and the next one up.
std::string double_halfway_digits() { return one_and_units((std::uint64_t{1} << 29) + 1, 53); }

struct LongCase {
  const char* name;
  std::vector<Piece> pieces;
  Reading reading;
  float value;
};

TEST(ReadNumber, MillionsOfDigits) {
  const std::size_t ten_million = 10'000'000;
  // The double nearest to these digits is a tie and goes to the even one, 1 + 2^-24, which is
  // again a tie and goes to the float 1. A single nonzero digit any distance behind them tips the
  // first tie upwards and with it the second, giving `above_one`. Digits dropped for being too
  // many must therefore still count as zero or nonzero.
  const std::string halfway = double_halfway_digits();
  const float above_one = std::nextafter(1.0f, 2.0f);
  // The scaled rows need the count of digits and the exponent to be combined before either is
  // judged too large. In "a fraction scaled back" the 1 stands at decimal place 10,000,001, and
  // the exponent 10,000,005 brings it to 10^4. Zeros leading an exponent must not count towards
  // its size either: a 1 with ten million zeros and a 5 in its exponent is 1e5.
  const LongCase cases[] = {
      {"a huge integer", {{"1"}, {"0", ten_million}}, Reading::failed, largest},
      {"a tiny fraction", {{"0."}, {"0", ten_million}, {"1"}}, Reading::number, 0.0f},
      {"a fraction scaled back",
       {{"0."}, {"0", ten_million}, {"1e10000005"}},
       Reading::number,
       10000.0f},
      {"an integer scaled back",
       {{"1"}, {"0", ten_million}, {"e-10000000"}},
       Reading::number,
       1.0f},
      {"many exponent digits", {{"1e"}, {"0", ten_million}, {"5"}}, Reading::number, 100000.0f},
      {"many large exponent digits", {{"1e"}, {"9", ten_million}}, Reading::failed, largest},
      {"many small exponent digits", {{"1e-"}, {"9", ten_million}}, Reading::number, 0.0f},
      {"an exact tie", {{halfway}}, Reading::number, 1.0f},
      {"a tie followed by zeros", {{halfway}, {"0", ten_million}}, Reading::number, 1.0f},
      {"a tie broken far away", {{halfway}, {"0", ten_million}, {"1"}}, Reading::number, above_one},
      {"a tie after many leading zeros",
       {{"0"}, {"0", ten_million}, {halfway}, {"0", ten_million}, {"1"}},
       Reading::number,
       above_one},
      {"a hundred million digits",
       {{"1"}, {"0", 100'000'000}, {"e-100000000"}},
       Reading::number,
       1.0f},
  };
  for (const LongCase& c : cases) {
    PiecesSource in{c.pieces};
    float value = 12345.0f;
    EXPECT_EQ(console::scan_number(in, value), c.reading) << c.name;
    EXPECT_EQ(bits(value), bits(c.value)) << c.name;
    // Holds for the failed rows too: a number out of range is read to its end before the failure
    // is reported.
    EXPECT_EQ(in.peek(), console::end_of_input) << c.name << ": every character is taken";
  }
}

std::string random_well_formed(std::mt19937& random) {
  // The distribution is over int because the standard does not allow char as its type; hence the
  // casts back to char below.
  std::uniform_int_distribution<int> digit('0', '9');
  std::uniform_int_distribution<int> length(1, 30);
  std::uniform_int_distribution<int> choice(0, 3);
  std::uniform_int_distribution<int> power(-60, 60);
  std::string text;
  if (choice(random) == 0) {
    text += choice(random) < 2 ? '-' : '+';
  }
  const int digits = length(random);
  // Both -1 and `digits` leave the number without a point, since the loop reaches neither; 0 puts
  // the point before the first digit, as in ".5".
  const int point = std::uniform_int_distribution<int>(-1, digits)(random);
  for (int i = 0; i < digits; ++i) {
    if (i == point) {
      text += '.';
    }
    text += static_cast<char>(digit(random));
  }
  if (choice(random) != 0) {
    text += choice(random) < 2 ? 'e' : 'E';
    // A quarter of the exponents are stretched sevenfold, up to 420 either way, which passes the
    // range of double as well as that of float.
    const int scale = power(random) * (choice(random) == 0 ? 7 : 1);
    // A negative scale gets its sign from `std::to_string`; a plus is optional in the input, so it
    // is written for some of the others.
    if (scale >= 0 && choice(random) == 0) {
      text += '+';
    }
    text += std::to_string(scale);
  }
  return text;
}

std::string random_malformed(std::mt19937& random) {
  // Just the characters that mean something to a reading or end one, so that short strings often
  // come close to a number: "1e+", "-.", "3,". Some turn out well formed, and some are empty.
  static const std::string alphabet = "0123456789+-.eE ,x\n\t";
  // The distribution includes its upper bound, hence the last index and not the size.
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 12);
  std::string text;
  for (int i = length(random); i > 0; --i) {
    text += alphabet[pick(random)];
  }
  return text;
}

void expect_reading_as_reference(const std::string& text) {
  const testing_support::ReferenceReading<float> expected = testing_support::reference_number(text);
  MemorySource in{text};
  float value = 12345.0f;
  const Reading reading = console::scan_number(in, value);
  // The outcome is compared first, as it decides whether the value means anything. A failed ASSERT
  // leaves this function alone, so the caller goes on with the remaining strings; the input in
  // each message is enough to repeat the case.
  ASSERT_EQ(reading, expected.reading) << "input \"" << text << '"';
  if (reading != Reading::nothing) {
    ASSERT_EQ(bits(value), bits(expected.value)) << "input \"" << text << '"';
  }
  ASSERT_EQ(in.taken(), expected.taken) << "input \"" << text << '"';
}

void expect_random_strings_as_reference(unsigned seed, int count) {
  // With a fixed seed, runs of the same build draw the same strings, so a failure can be
  // reproduced.
  std::mt19937 random(seed);
  for (int i = 0; i < count; ++i) {
    expect_reading_as_reference(random_well_formed(random));
    expect_reading_as_reference(random_malformed(random));
  }
}

TEST(ReadNumber, AgreesWithStrtodOnRandomStrings) {
  expect_random_strings_as_reference(20261220, 200'000);
}

// Integers of up to twenty digits, most of them within 32 bits and many beyond, some signed.
std::string random_integer(std::mt19937& random) {
  std::uniform_int_distribution<int> digit('0', '9');
  // Twenty digits can pass the 64-bit range too, so clamping is also tried on values that do not
  // fit the wider type.
  std::uniform_int_distribution<int> length(1, 20);
  std::uniform_int_distribution<int> choice(0, 3);
  std::string text;
  if (choice(random) == 0) {
    text += ' ';
  }
  if (choice(random) == 0) {
    text += choice(random) < 2 ? '-' : '+';
  }
  for (int i = length(random); i > 0; --i) {
    text += static_cast<char>(digit(random));
  }
  return text;
}

void expect_integer_as_reference(const std::string& text) {
  const testing_support::ReferenceReading<std::int32_t> expected =
      testing_support::reference_integer(text);
  MemorySource in{text};
  std::int32_t value = 12345;
  const Reading reading = console::scan_integer(in, value);
  ASSERT_EQ(reading, expected.reading) << "input \"" << text << '"';
  if (reading != Reading::nothing) {
    ASSERT_EQ(value, expected.value) << "input \"" << text << '"';
  }
  ASSERT_EQ(in.taken(), expected.taken) << "input \"" << text << '"';
}

TEST(ReadInteger, AgreesWithStrtollOnRandomStrings) {
  std::mt19937 random(20261221);
  for (int i = 0; i < 100'000; ++i) {
    expect_integer_as_reference(random_integer(random));
    // The malformed strings show where an integer ends: the point and the exponent letter stop it,
    // so "1e5" reads as 1 with one character taken.
    expect_integer_as_reference(random_malformed(random));
  }
}

// Under a locale whose decimal point is ",", the reading still takes "." and stops at ",".
TEST(ReadNumber, SameUnderACommaLocale) {
  const testing_support::ScopedLocale comma_locale("ru_RU.UTF-8");
  // Without the locale the readings below would pass under the old decimal point and prove
  // nothing, so its absence fails the test.
  ASSERT_TRUE(comma_locale.set()) << "the locale ru_RU.UTF-8 is needed for this test";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  const char* const inputs[] = {"2.5", "2,5", "-1e-3", "1.5e7", "0.1"};
  // "2,5" is the telling input: a conversion that follows the locale would give 2.5 there, and
  // would cut "2.5" short at 2.
  const float values[] = {2.5f, 2.0f, -0.001f, 1.5e7f, 0.1f};
  for (std::size_t i = 0; i < std::size(inputs); ++i) {
    MemorySource in{inputs[i]};
    float value = 0;
    EXPECT_EQ(console::scan_number(in, value), Reading::number) << inputs[i];
    EXPECT_EQ(bits(value), bits(values[i])) << inputs[i];
  }
}

}  // namespace
