// How a terminal shows the texts on POSIX systems: in the codeset of the user's locale when it
// has the Russian letters, in UTF-8 otherwise, converted by iconv.
#include "posix_screen.h"

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform.h"
#include "posix_io.h"

namespace console::platform {

namespace {

iconv_t conversion_of(const Screen& screen) { return static_cast<iconv_t>(screen.conversion); }

// What iconv_open answers when it cannot convert.
const auto no_conversion = reinterpret_cast<iconv_t>(-1);

// Every letter the texts use: a codeset that has all of them shows every text. In Windows-1251
// "А" to "я" are the bytes 0xC0 to 0xFF, "Ё" is 0xA8 and "ё" 0xB8.
constexpr std::array<char, 66> russian_letters = [] {
  std::array<char, 66> letters{};
  for (std::size_t i = 0; i < 64; ++i) {
    letters[i] = static_cast<char>(0xC0 + i);
  }
  letters[64] = static_cast<char>(0xA8);
  letters[65] = static_cast<char>(0xB8);
  return letters;
}();

// Whether the screen's codeset is UTF-8, in which a key may send a character of several bytes:
// the letter "ж" (0xE6 in Windows-1251) becomes its two UTF-8 bytes.
bool converts_to_utf8(const Screen& screen) {
  std::string_view zhe = "\xe6";
  char converted[8];
  const std::size_t size = convert_for_screen(screen, zhe, converted, sizeof converted);
  return std::string_view(converted, size) == "\xd0\xb6";
}

// Writes `cp1251` to `descriptor` as `screen` shows it.
bool write_shown(int descriptor, const Screen& screen, std::string_view cp1251) {
  if (screen.conversion == nullptr) {
    return write_all_to(descriptor, cp1251.data(), cp1251.size());
  }
  char converted[4 * 4096];
  while (!cp1251.empty()) {
    const std::size_t size = convert_for_screen(screen, cp1251, converted, sizeof converted);
    if (!write_all_to(descriptor, converted, size)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool open_screen_conversion(Screen& screen, const char* codeset) {
  if (screen.conversion != nullptr) {
    iconv_close(conversion_of(screen));
    screen.conversion = nullptr;
  }
  iconv_t conversion = iconv_open(codeset, "CP1251");
  if (conversion != no_conversion) {
    screen.conversion = conversion;
  }
  return screen.conversion != nullptr;
}

std::size_t convert_for_screen(const Screen& screen, std::string_view& cp1251, char* out,
                               std::size_t capacity) {
  iconv_t conversion = conversion_of(screen);
  char* next_out = out;
  std::size_t out_left = capacity;
  iconv(conversion, nullptr, nullptr, nullptr, nullptr);
  while (!cp1251.empty()) {
    char* next_in = const_cast<char*>(cp1251.data());
    std::size_t in_left = cp1251.size();
    const std::size_t result = iconv(conversion, &next_in, &in_left, &next_out, &out_left);
    cp1251 = cp1251.substr(cp1251.size() - in_left);
    if (result != static_cast<std::size_t>(-1) || errno != EILSEQ || out_left == 0) {
      break;
    }
    // A character the codeset lacks: the rest of the text still goes out.
    *next_out++ = '?';
    --out_left;
    cp1251.remove_prefix(1);
  }
  return static_cast<std::size_t>(next_out - out);
}

bool screen_shows(const Screen& screen, std::string_view cp1251) {
  iconv_t conversion = conversion_of(screen);
  char converted[1024];
  char* next_in = const_cast<char*>(cp1251.data());
  std::size_t in_left = cp1251.size();
  char* next_out = converted;
  std::size_t out_left = sizeof converted;
  iconv(conversion, nullptr, nullptr, nullptr, nullptr);
  return iconv(conversion, &next_in, &in_left, &next_out, &out_left) !=
             static_cast<std::size_t>(-1) &&
         in_left == 0;
}

// A screen shows the texts in the locale's codeset when that codeset has their letters, and in
// UTF-8 otherwise (the ASCII of the C locale, a locale that could not be loaded, a codeset
// without Cyrillic): nearly every terminal emulator takes UTF-8, and none shows Windows-1251
// bytes as Russian unless its codeset is Windows-1251. Where the system converts into neither,
// the bytes go out as they are.
Screen open_screen() {
  Screen screen;
  const bool locale_shows_russian =
      open_screen_conversion(screen, nl_langinfo(CODESET)) &&
      screen_shows(screen, {russian_letters.data(), russian_letters.size()});
  if (locale_shows_russian || open_screen_conversion(screen, "UTF-8")) {
    screen.keys_in_utf8 = converts_to_utf8(screen);
  }
  return screen;
}

bool write_to_screen(const Screen& screen, std::string_view cp1251) {
  return write_shown(STDOUT_FILENO, screen, cp1251);
}

bool write_to_error(const Screen& screen, std::string_view cp1251) {
  return write_shown(STDERR_FILENO, screen, cp1251);
}

}  // namespace console::platform
