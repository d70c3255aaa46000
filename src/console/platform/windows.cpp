// The console's side of the system on Windows. The command processor pauses and clears a console.
// On a console the texts go out as UTF-16 through WriteConsoleW, so that Russian shows whatever
// the console's code page and the user's locale; to a pipe or a file they go as Windows-1251
// bytes. Standard output stays in text mode, so every line end reaches a pipe or file as CR LF.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "escapes.h"
#include "platform.h"

namespace console::platform {

namespace {

constexpr int input_descriptor = 0;
constexpr int output_descriptor = 1;
constexpr int error_descriptor = 2;

// GetConsoleMode succeeds only on a console; _isatty would also take the NUL device for one.
bool is_console(DWORD standard_handle) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(standard_handle), &mode) != 0;
}

// _read and _write take an unsigned count and return an int.
unsigned int chunk_size(std::size_t size) {
  return static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
}

// What the console shows for each Windows-1251 byte.
std::array<wchar_t, 256> utf16_of_cp1251() {
  std::array<wchar_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    const char single = static_cast<char>(byte);
    if (MultiByteToWideChar(1251, 0, &single, 1, &table[static_cast<std::size_t>(byte)], 1) != 1) {
      table[static_cast<std::size_t>(byte)] = L'?';
    }
  }
  return table;
}

// The command processor's output must follow what the program has written so far, which the
// console has flushed by now. A command that cannot run leaves the screen as it is.
void run_command(const char* command) { static_cast<void>(std::system(command)); }

// Writes Windows-1251 text to the console of `standard_handle` as UTF-16.
bool write_to_console(DWORD standard_handle, std::string_view cp1251) {
  static const std::array<wchar_t, 256> utf16 = utf16_of_cp1251();
  HANDLE console = GetStdHandle(standard_handle);
  wchar_t units[2048];
  while (!cp1251.empty()) {
    DWORD count = 0;
    // Room for CR LF, the most one byte becomes.
    while (!cp1251.empty() && count + 2 <= std::size(units)) {
      const auto byte = static_cast<unsigned char>(cp1251.front());
      if (byte == '\n') {
        units[count++] = L'\r';
      }
      units[count++] = utf16[byte];
      cp1251.remove_prefix(1);
    }
    for (DWORD done = 0; done < count;) {
      DWORD written = 0;
      if (WriteConsoleW(console, units + done, count - done, &written, nullptr) == 0 ||
          written == 0) {
        errno = EIO;
        return false;
      }
      done += written;
    }
  }
  return true;
}

bool write_all_to(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    // In text mode the count is of the bytes taken from `bytes`, before LF became CR LF.
    const int written = _write(descriptor, bytes, chunk_size(size));
    if (written <= 0) {
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool is_control(wchar_t unit) { return unit < 0x20 || (unit >= 0x7F && unit < 0xA0); }

bool is_high_surrogate(wchar_t unit) { return unit >= 0xD800 && unit < 0xDC00; }

// Bytes that are no text in the ANSI code page: the printable ASCII as it is, the rest escaped.
std::string shown_as_bytes(std::string_view given) {
  std::string shown;
  for (const char c : given) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
      append_escaped(shown, {&c, 1});
    } else {
      shown += c;
    }
  }
  return shown;
}

// The Windows-1251 byte of one UTF-16 unit, or "?" for a character that code page lacks.
char cp1251_of(wchar_t unit) {
  char byte = '?';
  if (WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, &unit, 1, &byte, 1, "?", nullptr) != 1) {
    return '?';
  }
  return byte;
}

// The UTF-16 of UTF-8 text; a byte that is no UTF-8 becomes U+FFFD, as Windows has it.
std::wstring utf16_of_utf8(std::string_view utf8) {
  const int size = static_cast<int>(chunk_size(utf8.size()));
  if (size == 0) {
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), size);
  wide.resize(static_cast<std::size_t>(std::max(units, 0)));
  return wide;
}

std::string utf8_of_utf16(std::wstring_view wide) {
  const int size = static_cast<int>(chunk_size(wide.size()));
  if (size == 0) {
    return {};
  }
  std::string utf8(4 * static_cast<std::size_t>(size), '\0');
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(),
                                        static_cast<int>(utf8.size()), nullptr, nullptr);
  utf8.resize(static_cast<std::size_t>(std::max(bytes, 0)));
  return utf8;
}

// The notebook's texts reach a console as UTF-8, which it shows as UTF-16: every character.
// A pipe or a file gets them as Windows-1251 bytes.
bool notebook_on_console() { return is_console(STD_OUTPUT_HANDLE); }

// Writes UTF-16 to the console of standard output, each LF as CR LF as in text mode.
bool write_utf16_to_console(std::wstring_view wide) {
  HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  std::wstring units;
  units.reserve(wide.size());
  for (const wchar_t unit : wide) {
    if (unit == L'\n') {
      units += L'\r';
    }
    units += unit;
  }
  for (std::size_t done = 0; done < units.size();) {
    DWORD written = 0;
    const auto count = static_cast<DWORD>(std::min<std::size_t>(units.size() - done, 4096));
    if (WriteConsoleW(console, units.data() + done, count, &written, nullptr) == 0 ||
        written == 0) {
      errno = EIO;
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

bool input_is_terminal() { return is_console(STD_INPUT_HANDLE); }

bool output_is_terminal() { return is_console(STD_OUTPUT_HANDLE); }

bool error_is_terminal() { return is_console(STD_ERROR_HANDLE); }

bool write_all(const char* bytes, std::size_t size) {
  return write_all_to(output_descriptor, bytes, size);
}

long read_some(char* buffer, std::size_t size) {
  // Text mode gives LF for the CR LF a console or a Windows file ends its lines with, and ends
  // the input at Ctrl+Z as Windows programs do.
  const int count = _read(input_descriptor, buffer, chunk_size(size));
  return count < 0 ? -1 : count;
}

// The console edits a line itself, with Left, Right, Home, End and its own history (F7, Up):
// nothing of the program's is needed there.
bool line_editor_serves() { return false; }

// Never asked for, as there is no editor of the program's: the console's own line is read.
long read_edited_line(const Cp1251Conversion& /*screen*/, std::string_view /*prompt*/,
                      const char*& /*line*/) {
  return no_line_editor;
}

// The console takes UTF-16, which has every letter, whatever its code page and the locale.
Cp1251Conversion open_screen() { return {}; }

// As a Cp1251Conversion made by default has it (platform.h): a key of several bytes is UTF-8.
bool keys_are_utf8(const Cp1251Conversion& screen) { return screen.keys_in_utf8; }

bool write_to_screen(const Cp1251Conversion& /*screen*/, std::string_view cp1251) {
  return write_to_console(STD_OUTPUT_HANDLE, cp1251);
}

// A console shows the text as the screen does; a pipe or a file gets the bytes.
bool write_to_error(const Cp1251Conversion& /*screen*/, std::string_view cp1251) {
  if (is_console(STD_ERROR_HANDLE)) {
    return write_to_console(STD_ERROR_HANDLE, cp1251);
  }
  return write_all_to(error_descriptor, cp1251.data(), cp1251.size());
}

bool write_everywhere(const Cp1251Conversion& /*screen*/, std::string_view cp1251) {
  if (is_console(STD_OUTPUT_HANDLE)) {
    return write_to_console(STD_OUTPUT_HANDLE, cp1251);
  }
  return write_all_to(output_descriptor, cp1251.data(), cp1251.size());
}

// Arguments and the runtime's reasons come in the ANSI code page. The line they go into is
// Windows-1251 text, which a console shows in UTF-16 and a pipe or a file gets as it is.
std::string shown_in_line(const Cp1251Conversion& /*screen*/, std::string_view given) {
  const int size = static_cast<int>(chunk_size(given.size()));
  if (size == 0) {
    return {};
  }
  // No character of a code page takes fewer bytes than its UTF-16 units.
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  const int units =
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, given.data(), size, wide.data(), size);
  if (units == 0) {
    return shown_as_bytes(given);
  }
  std::string shown;
  for (int i = 0; i < units; ++i) {
    const wchar_t unit = wide[static_cast<std::size_t>(i)];
    if (is_control(unit)) {
      const char byte = static_cast<char>(unit);
      append_escaped(shown, {&byte, 1});
    } else if (is_high_surrogate(unit)) {
      // A character beyond the first 65536 is none of Windows-1251's: one "?" for its pair.
      shown += '?';
      ++i;
    } else {
      shown += cp1251_of(unit);
    }
  }
  return shown;
}

bool messages_have(const Cp1251Conversion& /*screen*/, char32_t code_point) {
  if (notebook_on_console()) {
    return true;
  }
  if (code_point > 0xFFFF) {
    return false;
  }
  const auto unit = static_cast<wchar_t>(code_point);
  char byte = 0;
  BOOL lacks = FALSE;
  return WideCharToMultiByte(1251, WC_NO_BEST_FIT_CHARS, &unit, 1, &byte, 1, "?", &lacks) == 1 &&
         lacks == FALSE;
}

std::string messages_form(const Cp1251Conversion& /*screen*/, std::string_view utf8) {
  if (notebook_on_console()) {
    return std::string(utf8);
  }
  std::string cp1251;
  for (const wchar_t unit : utf16_of_utf8(utf8)) {
    cp1251 += cp1251_of(unit);
  }
  return cp1251;
}

std::string given_in_form(const Cp1251Conversion& screen, std::string_view given) {
  const std::string cp1251 = shown_in_line(screen, given);
  if (!notebook_on_console()) {
    return cp1251;
  }
  static const std::array<wchar_t, 256> utf16 = utf16_of_cp1251();
  std::wstring wide;
  for (const char c : cp1251) {
    wide += utf16[static_cast<unsigned char>(c)];
  }
  return utf8_of_utf16(wide);
}

// What is typed comes in the ANSI code page, as the arguments do.
std::string typed_in_utf8(const Cp1251Conversion& /*screen*/, std::string_view typed) {
  const int size = static_cast<int>(chunk_size(typed.size()));
  if (size == 0) {
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  const int units = MultiByteToWideChar(CP_ACP, 0, typed.data(), size, wide.data(), size);
  wide.resize(static_cast<std::size_t>(units));
  return utf8_of_utf16(wide);
}

bool write_form_everywhere(const Cp1251Conversion& /*screen*/, std::string_view form) {
  if (notebook_on_console()) {
    return write_utf16_to_console(utf16_of_utf8(form));
  }
  return write_all_to(output_descriptor, form.data(), form.size());
}

std::string_view end_of_input_keys() { return "Ctrl+Z, Enter"; }

std::string_view manual_reference() { return "README.txt"; }

std::string_view help_switch() { return "/?"; }

// The command processor's pause shows its own prompt, waits for one key and ends the line.
bool pause_at_keyboard(const Cp1251Conversion& /*screen*/, std::string_view /*prompt*/) {
  run_command("pause");
  return true;
}

bool erase_screen() {
  run_command("cls");
  return true;
}

void sleep(std::chrono::milliseconds duration) { Sleep(static_cast<DWORD>(duration.count())); }

void end_process(int status) { std::exit(status); }

}  // namespace console::platform
