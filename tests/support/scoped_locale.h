// Locales for the tests, without touching the global locale where a test has no reason to: the C
// locale as a locale_t for the _l functions and, for the tests that prove the program ignores a
// "," decimal point, a global locale set for a scope (locales.h checks that a locale is ready).
// Header-only, so that the fuzz build, which compiles its sources itself, can use it too.
#pragma once

#include <locale.h>
#include <clocale>

#include <string>

namespace testing_support {

// The C locale, made once; newlocale cannot fail for it but by lack of memory.
inline locale_t c_locale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

// Sets the global locale for the lifetime of this object, as the program's locale step does, and
// then puts back the one before. set() tells whether the locale could be set.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
    set_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  [[nodiscard]] bool set() const { return set_; }

 private:
  std::string previous_;  // setlocale's answer lives only until its next call
  bool set_ = false;
};

}  // namespace testing_support
