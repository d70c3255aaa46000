// The locales the tests run under, each with the codeset it must have, and a check that a test
// makes before it needs one: a locale that is missing, or listed but broken, fails the test at
// once with its name, rather than as a wait for texts that never come. scripts/test makes the
// same locales in build/locales when they are missing or broken there.
#pragma once

#include <langinfo.h>
#include <locale.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace testing_support {

struct Locale {
  const char* name;
  const char* codeset;  // as nl_langinfo(CODESET) and `locale charmap` name it
};

inline constexpr Locale c_ascii = {"C", "ANSI_X3.4-1968"};  // no Cyrillic
inline constexpr Locale c_utf8 = {"C.UTF-8", "UTF-8"};
inline constexpr Locale russian_utf8 = {"ru_RU.UTF-8", "UTF-8"};  // its decimal point is ","
inline constexpr Locale russian_koi8_r = {"ru_RU.KOI8-R", "KOI8-R"};
inline constexpr Locale russian_iso_8859_5 = {"ru_RU.ISO-8859-5", "ISO-8859-5"};
inline constexpr Locale russian_cp866 = {"ru_RU.CP866", "IBM866"};
inline constexpr Locale russian_cp1251 = {"ru_RU.CP1251", "CP1251"};
inline constexpr Locale german_latin_1 = {"de_DE.ISO-8859-1", "ISO-8859-1"};
inline constexpr Locale english_utf8 = {"en_US.UTF-8", "UTF-8"};

// Where the tests look for their locales: ctest sets LOCPATH to the folder scripts/test makes
// them in; without it, the system's.
inline std::string where_locales_are() {
  const char* folder = std::getenv("LOCPATH");
  return folder != nullptr && *folder != '\0'
             ? std::string("in ") + folder + " (LOCPATH)"
             : std::string("among the system's locales (LOCPATH is not set; ctest sets it)");
}

// Whether `locale` is installed and has its codeset.
inline ::testing::AssertionResult is_ready(const Locale& locale) {
  const locale_t made = newlocale(LC_ALL_MASK, locale.name, nullptr);
  if (made == nullptr) {
    return ::testing::AssertionFailure()
           << "the locale " << locale.name << " is needed here, and it is not "
           << where_locales_are() << "; scripts/test makes it in build/locales";
  }
  const std::string codeset = nl_langinfo_l(CODESET, made);
  freelocale(made);
  if (codeset != locale.codeset) {
    return ::testing::AssertionFailure()
           << "the locale " << locale.name << " is needed here with the codeset " << locale.codeset
           << ", and " << where_locales_are() << " it has \"" << codeset
           << "\"; scripts/test makes it again in build/locales";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
