// The conversion of the texts for a screen: a character the screen's codeset lacks costs only
// itself, never the rest of the text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console.h"
#include "posix_screen.h"

namespace {

using console::operator""_cp1251;

// The screen the tests prepare conversions for, kept for the whole run as the console keeps its
// own.
console::platform::Screen screen;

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

TEST(ScreenConversion, TextLongerThanTheOutputGoesOutWhole) {
  ASSERT_TRUE(console::platform::open_screen_conversion(screen, "UTF-8"));
  EXPECT_TRUE(console::platform::screen_shows(screen, "Ёё"_cp1251));
  const std::string_view text = "Корень дискриминанта равен: "_cp1251;
  // Three bytes of output at a time: a two-byte letter never fits twice, and is never split.
  EXPECT_EQ(converted(text, 3), "Корень дискриминанта равен: ");
  EXPECT_EQ(converted(text, 4096), "Корень дискриминанта равен: ");
}

}  // namespace
