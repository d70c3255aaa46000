// How a terminal shows the texts on POSIX systems: in the codeset of the user's locale when it
// has the Russian letters, in UTF-8 otherwise; UTF-8 by a table of the program's own, any other
// codeset by iconv.
#include "posix_screen.h"

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "cp1251_table.h"
#include "escapes.h"
#include "platform.h"
#include "posix_io.h"

namespace console::platform {

namespace {

iconv_t conversion_of(const Cp1251Conversion& screen) {
  return static_cast<iconv_t>(screen.conversion);
}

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

// The UTF-8 form of a Windows-1251 byte from 0x80 up.
struct Utf8Form {
  char bytes[2];
  std::size_t size;
};

// UTF-8 needs none of the system's conversion modules, which a minimal system may lack: the
// letters of the texts take their forms from the mapping the texts are made with. Every other
// byte from 0x80 up, which no text holds, becomes a "?", as for a character a codeset lacks.
// That mapping reads only one- and two-byte UTF-8, so its characters are all below U+0800.
constexpr std::array<Utf8Form, 128> utf8_forms = [] {
  // Every entry is set here, not by default member initializers: g++ 12 builds a constant array
  // of those wrongly once entries are changed (the ones after a changed entry come out empty).
  std::array<Utf8Form, 128> forms;
  forms.fill({{'?', '\0'}, 1});
  for (char32_t code_point = 0x80; code_point < 0x800; ++code_point) {
    const int byte = codeset::cp1251_byte_or_none(code_point);
    if (byte >= 0x80) {
      forms[static_cast<std::size_t>(byte - 0x80)] = {
          {static_cast<char>(0xC0 | code_point >> 6),
           static_cast<char>(0x80 | (code_point & 0x3F))},
          2};
    }
  }
  return forms;
}();

constexpr bool is_utf8(std::string_view codeset) { return codeset == "UTF-8"; }

std::size_t convert_by_table(std::string_view& cp1251, char* out, std::size_t capacity) {
  std::size_t size = 0;
  std::size_t taken = 0;
  for (; taken < cp1251.size(); ++taken) {
    const auto byte = static_cast<unsigned char>(cp1251[taken]);
    if (byte < 0x80) {
      if (size == capacity) {
        break;
      }
      out[size++] = static_cast<char>(byte);
      continue;
    }
    const Utf8Form& form = utf8_forms[byte - 0x80U];
    if (capacity - size < form.size) {
      break;
    }
    std::memcpy(out + size, form.bytes, form.size);
    size += form.size;
  }
  cp1251.remove_prefix(taken);
  return size;
}

bool table_shows(std::string_view cp1251) {
  return std::all_of(cp1251.begin(), cp1251.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 || utf8_forms[byte - 0x80U].size == 2;
  });
}

// Whether the screen's codeset is UTF-8, in which a key may send a character of several bytes:
// the letter "ж" (0xE6 in Windows-1251) becomes its two UTF-8 bytes.
bool converts_to_utf8(const Cp1251Conversion& screen) {
  std::string_view zhe = "\xe6";
  char converted[8];
  const std::size_t size = convert_for_screen(screen, zhe, converted, sizeof converted);
  return std::string_view(converted, size) == "\xd0\xb6";
}

// Writes `cp1251` to `descriptor` as `screen` shows it.
bool write_shown(int descriptor, const Cp1251Conversion& screen, std::string_view cp1251) {
  if (!screen_converts(screen)) {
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

// Appends the UTF-8 form of `code_point`, which glibc's wchar_t holds: its wide characters are
// the code points of Unicode.
void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
    return;
  }
  char bytes[4];
  std::size_t size = 0;
  if (code_point < 0x800) {
    bytes[size++] = static_cast<char>(0xC0 | code_point >> 6);
  } else if (code_point < 0x10000) {
    bytes[size++] = static_cast<char>(0xE0 | code_point >> 12);
    bytes[size++] = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
  } else {
    bytes[size++] = static_cast<char>(0xF0 | code_point >> 18);
    bytes[size++] = static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
    bytes[size++] = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
  }
  bytes[size++] = static_cast<char>(0x80 | (code_point & 0x3F));
  out.append(bytes, size);
}

// What stands for a Windows-1251 character the codeset lacks: the guillemets around a quoted
// argument as << and >> (KOI8-R, ISO-8859-5 and CP866 have none), anything else as "?".
std::string_view plain_form(char cp1251) {
  switch (static_cast<unsigned char>(cp1251)) {
    case 0xAB:
      return "<<";
    case 0xBB:
      return ">>";
    default:
      return "?";
  }
}

// A conversion between UTF-8 and the locale's codeset: opened at its first use, and again only
// if the locale's codeset is another by then.
struct LocaleConversion {
  bool into_utf8;
  std::string codeset;
  iconv_t conversion = no_conversion;

  iconv_t current() {
    const char* const locale_codeset = nl_langinfo(CODESET);
    if (conversion == no_conversion || codeset != locale_codeset) {
      if (conversion != no_conversion) {
        iconv_close(conversion);
      }
      codeset = locale_codeset;
      conversion =
          into_utf8 ? iconv_open("UTF-8", locale_codeset) : iconv_open(locale_codeset, "UTF-8");
    }
    return conversion;
  }
};

// The conversion of UTF-8 into the locale's codeset, for the notebook's texts.
iconv_t utf8_conversion() {
  static LocaleConversion texts{false, {}};
  return texts.current();
}

// Converts all of `utf8` that `conversion` can, a "?" for each character it cannot.
std::string converted_from_utf8(iconv_t conversion, std::string_view utf8) {
  std::string out(2 * utf8.size() + 4, '\0');
  char* next_in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* next_out = out.data();
  std::size_t out_left = out.size();
  iconv(conversion, nullptr, nullptr, nullptr, nullptr);
  while (in_left > 0) {
    if (iconv(conversion, &next_in, &in_left, &next_out, &out_left) !=
            static_cast<std::size_t>(-1) ||
        errno == E2BIG) {
      break;
    }
    // A character the codeset lacks, or a byte that is no UTF-8: one "?" for the byte, which
    // cannot overrun, as every UTF-8 character takes at least as many bytes as its form here.
    *next_out++ = '?';
    --out_left;
    ++next_in;
    --in_left;
    while (in_left > 0 && (static_cast<unsigned char>(*next_in) & 0xC0U) == 0x80) {
      ++next_in;
      --in_left;
    }
  }
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace

bool messages_have(const Cp1251Conversion& screen, char32_t code_point) {
  if (screen.utf8_by_table || !screen_converts(screen)) {
    return true;
  }
  std::string utf8;
  append_utf8(utf8, code_point);
  char converted[16];
  char* next_in = utf8.data();
  std::size_t in_left = utf8.size();
  char* next_out = converted;
  std::size_t out_left = sizeof converted;
  iconv_t conversion = utf8_conversion();
  if (conversion == no_conversion) {
    return false;
  }
  iconv(conversion, nullptr, nullptr, nullptr, nullptr);
  return iconv(conversion, &next_in, &in_left, &next_out, &out_left) !=
             static_cast<std::size_t>(-1) &&
         in_left == 0;
}

std::string messages_form(const Cp1251Conversion& screen, std::string_view utf8) {
  if (screen.utf8_by_table || !screen_converts(screen)) {
    return std::string(utf8);
  }
  iconv_t conversion = utf8_conversion();
  if (conversion == no_conversion) {
    return std::string(utf8);
  }
  return converted_from_utf8(conversion, utf8);
}

std::string given_in_form(const Cp1251Conversion& screen, std::string_view given) {
  return shown_in_line(screen, given);
}

std::string typed_in_utf8(const Cp1251Conversion& screen, std::string_view typed) {
  if (screen.keys_in_utf8) {
    return std::string(typed);
  }
  static LocaleConversion keys{true, {}};
  iconv_t conversion = keys.current();
  if (conversion == no_conversion) {
    return std::string(typed);
  }
  std::string out(4 * typed.size() + 4, '\0');
  char* next_in = const_cast<char*>(typed.data());
  std::size_t in_left = typed.size();
  char* next_out = out.data();
  std::size_t out_left = out.size();
  iconv(conversion, nullptr, nullptr, nullptr, nullptr);
  while (in_left > 0 && iconv(conversion, &next_in, &in_left, &next_out, &out_left) ==
                            static_cast<std::size_t>(-1)) {
    // A byte that is no character of the codeset: U+FFFD, three bytes, in the room of the four
    // that each byte has.
    std::memcpy(next_out, "\xEF\xBF\xBD", 3);
    next_out += 3;
    out_left -= 3;
    ++next_in;
    --in_left;
  }
  out.resize(out.size() - out_left);
  return out;
}

bool write_form_everywhere(const Cp1251Conversion& /*screen*/, std::string_view form) {
  return write_all_to(STDOUT_FILENO, form.data(), form.size());
}

std::string_view end_of_input_keys() { return "Ctrl+D"; }

bool screen_converts(const Cp1251Conversion& screen) {
  return screen.utf8_by_table || screen.conversion != nullptr;
}

bool open_screen_conversion(Cp1251Conversion& screen, const char* codeset) {
  if (screen.conversion != nullptr) {
    iconv_close(conversion_of(screen));
    screen.conversion = nullptr;
  }
  screen.utf8_by_table = is_utf8(codeset);
  if (screen.utf8_by_table) {
    return true;
  }
  iconv_t conversion = iconv_open(codeset, "CP1251");
  if (conversion != no_conversion) {
    screen.conversion = conversion;
  }
  return screen.conversion != nullptr;
}

std::size_t convert_for_screen(const Cp1251Conversion& screen, std::string_view& cp1251, char* out,
                               std::size_t capacity) {
  if (screen.utf8_by_table) {
    return convert_by_table(cp1251, out, capacity);
  }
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
    const std::string_view shown = plain_form(cp1251.front());
    if (out_left < shown.size()) {
      break;
    }
    next_out = std::copy(shown.begin(), shown.end(), next_out);
    out_left -= shown.size();
    cp1251.remove_prefix(1);
  }
  return static_cast<std::size_t>(next_out - out);
}

bool screen_shows(const Cp1251Conversion& screen, std::string_view cp1251) {
  if (screen.utf8_by_table) {
    return table_shows(cp1251);
  }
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
// bytes as Russian unless its codeset is Windows-1251. UTF-8 needs nothing of the system, so a
// screen always has a conversion.
Cp1251Conversion open_screen() {
  Cp1251Conversion screen;
  const bool locale_shows_russian =
      open_screen_conversion(screen, nl_langinfo(CODESET)) &&
      screen_shows(screen, {russian_letters.data(), russian_letters.size()});
  if (!locale_shows_russian) {
    open_screen_conversion(screen, "UTF-8");
  }
  screen.keys_in_utf8 = converts_to_utf8(screen);
  return screen;
}

bool keys_are_utf8(const Cp1251Conversion& screen) { return screen.keys_in_utf8; }

bool write_to_screen(const Cp1251Conversion& screen, std::string_view cp1251) {
  return write_shown(STDOUT_FILENO, screen, cp1251);
}

bool write_to_error(const Cp1251Conversion& screen, std::string_view cp1251) {
  return write_shown(STDERR_FILENO, screen, cp1251);
}

bool write_everywhere(const Cp1251Conversion& screen, std::string_view cp1251) {
  return write_shown(STDOUT_FILENO, screen, cp1251);
}

// A screen shows the texts in UTF-8 by the table, whether that is the locale's codeset or what
// stands in for one without the Russian letters, and otherwise in the locale's codeset itself.
std::string shown_in_line(const Cp1251Conversion& screen, std::string_view given) {
  std::string shown;
  std::mbstate_t state{};
  while (!given.empty()) {
    wchar_t character = 0;
    const std::size_t size = std::mbrtowc(&character, given.data(), given.size(), &state);
    if (size == static_cast<std::size_t>(-1) || size == static_cast<std::size_t>(-2)) {
      append_escaped(shown, given.substr(0, 1));
      given.remove_prefix(1);
      state = {};
      continue;
    }
    // A null character is one byte, for which mbrtowc answers 0.
    const std::string_view bytes = given.substr(0, std::max<std::size_t>(size, 1));
    if (std::iswcntrl(static_cast<std::wint_t>(character)) != 0) {
      append_escaped(shown, bytes);
    } else if (screen.utf8_by_table) {
      append_utf8(shown, static_cast<char32_t>(character));
    } else {
      shown += bytes;
    }
    given.remove_prefix(bytes.size());
  }
  return shown;
}

}  // namespace console::platform
