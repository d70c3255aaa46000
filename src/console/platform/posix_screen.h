// The conversion of the texts for a screen on POSIX systems, by a table of the program's own for
// UTF-8 and by iconv for any other codeset, in the steps that open_screen and write_to_screen are
// made of.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform.h"

namespace console::platform {

// Prepares the conversion of Windows-1251 text for `screen` into `codeset`, in place of the one
// it had; false when the system cannot convert into it, which never happens for UTF-8.
bool open_screen_conversion(Cp1251Conversion& screen, const char* codeset);

// Whether `screen` converts the texts, by the table or by iconv; one that does not shows the
// bytes as they are.
bool screen_converts(const Cp1251Conversion& screen);

// Converts as much of `cp1251` as fits into `out` and removes it from `cp1251`; returns the
// count of bytes made. A byte the codeset has no form for becomes a "?". Needs a conversion that
// open_screen_conversion prepared.
std::size_t convert_for_screen(const Cp1251Conversion& screen, std::string_view& cp1251, char* out,
                               std::size_t capacity);

// Whether every character of `cp1251` has a form in the screen's codeset.
bool screen_shows(const Cp1251Conversion& screen, std::string_view cp1251);

}  // namespace console::platform
