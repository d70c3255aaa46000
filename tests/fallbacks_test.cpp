// The notebook's signs in plain text where a codeset lacks them, and only there: first by the
// rule alone, for codesets described by what they have, then through the system's conversion
// into the Russian codesets the program shows its texts in.
#include <gtest/gtest.h>
#include <iconv.h>

#include <set>
#include <string>
#include <string_view>

#include "fallbacks.h"
#include "locales.h"
#include "platform.h"
#include "posix_screen.h"
#include "scoped_locale.h"

namespace {

// A codeset by the signs it has beyond ASCII and the Russian letters.
console::CodesetHas having(std::u32string_view signs) {
  const std::set<char32_t> has(signs.begin(), signs.end());
  return [has](char32_t code_point) {
    return (code_point >= U'А' && code_point <= U'я') || code_point == U'Ё' || code_point == U'ё' ||
           has.count(code_point) > 0;
  };
}

const console::CodesetHas lacks_every_sign = having(U"");
// What KOI8-R has of the signs: √, ², ≈ and ·.
const console::CodesetHas koi8_r_signs = having(U"√²≈·");
const console::CodesetHas has_every_sign = [](char32_t) { return true; };

struct Case {
  const char* utf8;
  const char* plain;   // where the codeset lacks every sign
  const char* koi8_r;  // where it has √, ², ≈ and · only
};

const Case cases[] = {
    {"D = b² − 4ac = 5² − 4·2·(−3) = 25 + 24 = 49", "D = b^2 - 4ac = 5^2 - 4*2*(-3) = 25 + 24 = 49",
     "D = b² - 4ac = 5² - 4·2·(-3) = 25 + 24 = 49"},
    {"x₁,₂ = (−5 ± √49)/(2·2)", "x1,2 = (-5 +- sqrt(49))/(2*2)", "x1,2 = (-5 +- √49)/(2·2)"},
    {"√12 = 2√3", "sqrt(12) = 2*sqrt(3)", "√12 = 2√3"},
    {"±i√4 = ±2i, (−1 ± i√3)/2", "+-i*sqrt(4) = +-2i, (-1 +- i*sqrt(3))/2",
     "+-i√4 = +-2i, (-1 +- i√3)/2"},
    {"(1 + √5)√(2/3), 51√D₁", "(1 + sqrt(5))*sqrt(2/3), 51*sqrt(D1)", "(1 + √5)√(2/3), 51√D1"},
    {"√(9/4) = 3/2", "sqrt(9/4) = 3/2", "√(9/4) = 3/2"},
    {"√D", "sqrt(D)", "√D"},
    {"√D₁ = √3", "sqrt(D1) = sqrt(3)", "√D1 = √3"},
    {"D₁ = k² − ac", "D1 = k^2 - ac", "D1 = k² - ac"},
    {"≈ 1,23457·10⁻⁷", "~ 1,23457*10^-7", "≈ 1,23457·10^-7"},
    {"10¹²³", "10^123", "10^123"},
    {"x⁰ x⁴⁵⁶⁷⁸⁹", "x^0 x^456789", "x^0 x^456789"},
    {"x₀₁₂₃₄₅₆₇₈₉", "x0123456789", "x0123456789"},
    {"x₁ + x₂ = 3 = −b/a ✓", "x1 + x2 = 3 = -b/a верно", "x1 + x2 = 3 = -b/a верно"},
    {"Ответ: x — любое число.", "Ответ: x - любое число.", "Ответ: x - любое число."},
    {"параметр «x»", "параметр <<x>>", "параметр <<x>>"},
    {"√ и √-1", "sqrt и sqrt-1", "√ и √-1"},
    {"ok \xff\xe2\x88 end", "ok \xff\xe2\x88 end", "ok \xff\xe2\x88 end"},
    // √'s bytes with the last one's top bits wrong ('Z' has the low bits of 0x9A): no √.
    {"ok \xe2\x88Z end", "ok \xe2\x88Z end", "ok \xe2\x88Z end"},
};

TEST(Fallbacks, EachSignTheCodesetLacksIsPlainText) {
  for (const Case& each : cases) {
    EXPECT_EQ(console::with_fallbacks(each.utf8, lacks_every_sign), each.plain) << each.utf8;
    EXPECT_EQ(console::with_fallbacks(each.utf8, koi8_r_signs), each.koi8_r) << each.utf8;
    EXPECT_EQ(console::with_fallbacks(each.utf8, has_every_sign), each.utf8) << each.utf8;
  }
}

// A text that ends within a sign keeps the sign's bytes as they are, whatever follows in memory.
TEST(Fallbacks, SignCutOffByTheEndStaysAsItsBytes) {
  const std::string_view whole = "x = √2";
  EXPECT_EQ(console::with_fallbacks(whole.substr(0, whole.size() - 2), lacks_every_sign),
            "x = \xe2\x88");
}

// A radicand's subscripts stay as they are where the codeset has them and lacks only the √.
TEST(Fallbacks, RadicandKeepsTheSubscriptsTheCodesetHas) {
  EXPECT_EQ(console::with_fallbacks("√D₁ = √12", having(U"₀₁₂₃₄₅₆₇₈₉")), "sqrt(D₁) = sqrt(12)");
}

// The codeset of the locale, as the messages' screen of the program has it there.
std::string in_codeset(const std::string& utf8, const char* codeset) {
  iconv_t conversion = iconv_open(codeset, "UTF-8");
  if (conversion == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv converts no UTF-8 into " << codeset << " here";
    return {};
  }
  std::string in = utf8;
  std::string out(2 * in.size() + 1, '\0');
  char* next_in = in.data();
  std::size_t in_left = in.size();
  char* next_out = out.data();
  std::size_t out_left = out.size();
  EXPECT_NE(iconv(conversion, &next_in, &in_left, &next_out, &out_left),
            static_cast<std::size_t>(-1))
      << utf8 << " has a character " << codeset << " lacks";
  iconv_close(conversion);
  out.resize(out.size() - out_left);
  return out;
}

// What the notebook writes of `utf8` under the locale now set.
std::string written(const console::platform::Cp1251Conversion& screen, std::string_view utf8) {
  return console::platform::messages_form(
      screen, console::with_fallbacks(utf8, [&screen](char32_t code_point) {
        return console::platform::messages_have(screen, code_point);
      }));
}

// The screen the program opens under the locale now set, its conversion closed at the end of the
// test rather than kept for the process's life as the program keeps it.
struct OpenedScreen {
  console::platform::Cp1251Conversion screen = console::platform::open_screen();
  OpenedScreen() = default;
  OpenedScreen(const OpenedScreen&) = delete;
  OpenedScreen& operator=(const OpenedScreen&) = delete;
  // UTF-8 by the table needs no conversion: preparing it closes the one open.
  ~OpenedScreen() { console::platform::open_screen_conversion(screen, "UTF-8"); }
};

struct LocaleCase {
  testing_support::Locale locale;
  const char* utf8;
  const char* expected;  // in UTF-8, to be converted into the locale's codeset
};

const LocaleCase locale_cases[] = {
    {testing_support::russian_koi8_r, "x₁,₂ = (−5 ± √49)/(2·2) ≈ 1,2·10⁻⁷ ✓ — «»",
     "x1,2 = (-5 +- √49)/(2·2) ≈ 1,2·10^-7 верно - <<>>"},
    {testing_support::russian_koi8_r, "x² + 2x", "x² + 2x"},
    {testing_support::russian_iso_8859_5, "x₁,₂ = (−5 ± √49)/(2·2) ≈ 1,2·10⁻⁷ ✓ — «»",
     "x1,2 = (-5 +- sqrt(49))/(2*2) ~ 1,2*10^-7 верно - <<>>"},
    {testing_support::russian_cp866, "x₁,₂ = (−5 ± √49)/(2·2) ≈ x² ✓ — «»",
     "x1,2 = (-5 +- √49)/(2·2) ~ x^2 верно - <<>>"},
    {testing_support::russian_cp1251, "x₁,₂ = (−5 ± √49)/(2·2) ≈ x² ✓ — «»",
     "x1,2 = (-5 ± sqrt(49))/(2·2) ~ x^2 верно — «»"},
    {testing_support::russian_utf8, "x₁,₂ = (−5 ± √49)/(2·2) ≈ x² ✓ — «»",
     "x₁,₂ = (−5 ± √49)/(2·2) ≈ x² ✓ — «»"},
    // No Cyrillic: the texts come in UTF-8, every sign as it is.
    {testing_support::c_ascii, "x₁,₂ = √49 — Ответ", "x₁,₂ = √49 — Ответ"},
};

TEST(FallbacksUnderLocale, TheLocalesCodesetKeepsTheSignsItHas) {
  for (const LocaleCase& each : locale_cases) {
    ASSERT_TRUE(testing_support::is_ready(each.locale));
    const testing_support::ScopedLocale scoped(each.locale.name);
    ASSERT_TRUE(scoped.set());
    const OpenedScreen opened;
    const console::platform::Cp1251Conversion& screen = opened.screen;
    const char* const codeset =
        each.locale.name == testing_support::c_ascii.name ? "UTF-8" : each.locale.codeset;
    EXPECT_EQ(written(screen, each.utf8), in_codeset(each.expected, codeset))
        << each.locale.name << ": " << each.utf8;
  }
}

}  // namespace
