// The conversion of the texts for a screen: a character the screen's codeset lacks costs only
// itself, never the rest of the text.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <string_view>

#include "console.h"
#include "posix_screen.h"

namespace {

using console::operator""_cp1251;

// The screen the tests prepare conversions for, kept for the whole run as the console keeps its
// own.
console::platform::Cp1251Conversion screen;

std::string converted(std::string_view cp1251, std::size_t capacity) {
  std::string result;
  std::string out(capacity, '\0');
  while (!cp1251.empty()) {
    const std::size_t size =
        console::platform::convert_for_screen(screen, cp1251, out.data(), capacity);
    EXPECT_GT(size, 0u) << "no progress";
    if (size == 0) {
      break;
    }
    result.append(out, 0, size);
  }
  return result;
}

TEST(ScreenConversion, CharactersTheCodesetLacksBecomeQuestionMarks) {
  ASSERT_TRUE(console::platform::open_screen_conversion(screen, "ASCII"));
  EXPECT_FALSE(console::platform::screen_shows(screen, "Ответ"_cp1251));
  EXPECT_TRUE(console::platform::screen_shows(screen, "D= "_cp1251));
  EXPECT_EQ(converted("Ответ: x= -1"_cp1251, 64), "?????: x= -1");
  EXPECT_EQ(converted("a Ж b"_cp1251, 64), "a ? b");
}

// KOI8-R, ISO-8859-5 and CP866 have no guillemets: the quotes of a refused argument become
// << and >> there, never a "?".
TEST(ScreenConversion, GuillemetsTheCodesetLacksBecomeAngleBrackets) {
  for (const char* codeset : {"KOI8-R", "ISO-8859-5", "IBM866", "ASCII"}) {
    ASSERT_TRUE(console::platform::open_screen_conversion(screen, codeset)) << codeset;
    EXPECT_EQ(converted("«--x»; -h"_cp1251, 64), "<<--x>>; -h") << codeset;
    // Two bytes at a time: the "<<" is never split.
    EXPECT_EQ(converted("a«b»"_cp1251, 2), "a<<b>>") << codeset;
  }
}

TEST(ScreenConversion, TextLongerThanTheOutputGoesOutWhole) {
  ASSERT_TRUE(console::platform::open_screen_conversion(screen, "UTF-8"));
  EXPECT_TRUE(console::platform::screen_shows(screen, "Ёё"_cp1251));
  const std::string_view text = "Корень дискриминанта равен: "_cp1251;
  // Three bytes of output at a time: a two-byte letter never fits twice, and is never split.
  EXPECT_EQ(converted(text, 3), "Корень дискриминанта равен: ");
  EXPECT_EQ(converted(text, 4096), "Корень дискриминанта равен: ");
}

// UTF-8 is converted by the program's own table, which needs none of the system's conversion
// modules: for every byte the texts hold it gives what iconv gives, and "?" for every other byte
// from 0x80 up, as for a character the codeset lacks.
std::string iconv_utf8_of(std::string cp1251) {
  iconv_t conversion = iconv_open("UTF-8", "CP1251");
  if (conversion == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv converts no CP1251 into UTF-8 here";
    return {};
  }
  std::string utf8(2 * cp1251.size(), '\0');
  char* in = cp1251.data();
  std::size_t in_left = cp1251.size();
  char* out = utf8.data();
  std::size_t out_left = utf8.size();
  EXPECT_NE(iconv(conversion, &in, &in_left, &out, &out_left), static_cast<std::size_t>(-1));
  iconv_close(conversion);
  utf8.resize(utf8.size() - out_left);
  return utf8;
}

// What the texts may hold beyond ASCII: the Russian letters and the guillemets.
const std::string beyond_ascii_utf8 =
    "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя«»";
const std::string_view beyond_ascii =
    "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя«»"_cp1251;

TEST(ScreenConversion, Utf8TableGivesWhatIconvGivesForEveryByteOfTheTexts) {
  ASSERT_TRUE(console::platform::open_screen_conversion(screen, "UTF-8"));
  std::string text_bytes;
  for (int byte = 0; byte < 0x80; ++byte) {
    text_bytes += static_cast<char>(byte);
  }
  text_bytes += beyond_ascii;
  EXPECT_TRUE(console::platform::screen_shows(screen, text_bytes));
  EXPECT_EQ(converted(text_bytes, 4096), iconv_utf8_of(text_bytes));
  EXPECT_EQ(converted(beyond_ascii, 4096), beyond_ascii_utf8);
}

TEST(ScreenConversion, Utf8TableShowsEveryOtherByteAsAQuestionMark) {
  ASSERT_TRUE(console::platform::open_screen_conversion(screen, "UTF-8"));
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string single(1, static_cast<char>(byte));
    if (beyond_ascii.find(single) == std::string_view::npos) {
      EXPECT_EQ(converted(single, 16), "?") << "byte " << byte;
      EXPECT_FALSE(console::platform::screen_shows(screen, single)) << "byte " << byte;
    }
  }
}

}  // namespace
