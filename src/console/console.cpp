// The console operations, and every decision of how they meet a person or a script: whether a
// key can be pressed, whether the output is a screen, which codeset the screen takes, and what
// the pause and the clearing do in each case. The system's own part is in platform.h.
#include "console.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "notation.h"
#include "platform.h"
#include "reading.h"

namespace console {

namespace {

constexpr std::size_t buffer_size = 1 << 16;

// Output waits here until a line ends or the program waits for input.
struct OutputBuffer {
  char bytes[buffer_size];
  std::size_t size = 0;
};

// Standard input, read a buffer at a time. Once the input has ended it stays ended, even on a
// terminal where more could be typed after Ctrl+D.
struct InputBuffer {
  char bytes[buffer_size];
  const char* next = bytes;
  const char* end = bytes;
  bool ended = false;
};

// Everything the console keeps between operations, in one place.
struct Streams {
  OutputBuffer output;
  InputBuffer input;
};

Streams streams;

// A person can press a key only where standard input is a terminal.
bool key_can_be_pressed() {
  static const bool terminal = platform::input_is_terminal();
  return terminal;
}

bool output_is_screen() {
  static const bool terminal = platform::output_is_terminal();
  return terminal;
}

// Whether what is written goes through the screen's conversion, and whether a key typed at the
// keyboard may send a character of several UTF-8 bytes; both are settled by the first locale
// step. Where nothing says otherwise (the output is a pipe), keys are taken to be UTF-8, as
// nearly every terminal sends them.
struct ScreenCodeset {
  bool converts = false;
  bool utf8 = true;
};

ScreenCodeset screen;

[[noreturn]] void stream_failed(const char* what) {
  std::fprintf(stderr, "quadratic: cannot %s: %s\n", what, std::strerror(errno));
  platform::end_process(EXIT_FAILURE);
}

[[noreturn]] void output_failed() { stream_failed("write standard output"); }

[[noreturn]] void input_failed() { stream_failed("read standard input"); }

bool write_for_screen(std::string_view cp1251) {
  char converted[4 * 4096];
  while (!cp1251.empty()) {
    const std::size_t size = platform::convert_for_screen(cp1251, converted, sizeof converted);
    if (!platform::write_to_screen(converted, size)) {
      return false;
    }
  }
  return true;
}

bool write_out(std::string_view cp1251) {
  if (screen.converts) {
    return write_for_screen(cp1251);
  }
  return platform::write_all(cp1251.data(), cp1251.size());
}

void flush() {
  OutputBuffer& output = streams.output;
  if (output.size == 0) {
    return;
  }
  if (!write_out({output.bytes, output.size})) {
    output_failed();
  }
  output.size = 0;
}

void append(std::string_view bytes) {
  OutputBuffer& output = streams.output;
  while (!bytes.empty()) {
    if (output.size == buffer_size) {
      flush();
    }
    const std::size_t count = std::min(bytes.size(), buffer_size - output.size);
    std::memcpy(output.bytes + output.size, bytes.data(), count);
    output.size += count;
    bytes.remove_prefix(count);
  }
}

// The characters of standard input, for the readings.
struct StandardInput {
  InputBuffer& input = streams.input;

  int peek() {
    if (input.next == input.end && !refill()) {
      return end_of_input;
    }
    return static_cast<unsigned char>(*input.next);
  }

  void advance() { ++input.next; }

  bool refill() {
    if (input.ended) {
      return false;
    }
    // Input is tied to output: what was written is shown before the program waits for typing.
    flush();
    const long count = platform::read_some(input.bytes, sizeof input.bytes);
    if (count < 0) {
      input_failed();
    }
    input.ended = count == 0;
    input.next = input.bytes;
    input.end = input.bytes + count;
    return !input.ended;
  }
};

[[noreturn]] void end_at_end_of_input() {
  line_end();
  platform::end_process(EXIT_SUCCESS);
}

void discard_rest_of_line(StandardInput& in) {
  for (int c = in.peek(); c != end_of_input; c = in.peek()) {
    in.advance();
    if (c == '\n') {
      return;
    }
  }
}

template <class Target>
void read(Target& target) {
  if (streams.input.ended) {
    end_at_end_of_input();
  }
  StandardInput in;
  Reading result;
  if constexpr (std::is_same_v<Target, float>) {
    result = scan_number(in, target);
  } else {
    result = scan_integer(in, target);
  }
  if (result == Reading::nothing) {
    end_at_end_of_input();
  }
  if (result == Reading::failed) {
    discard_rest_of_line(in);
  }
}

// Every letter the texts use: a codeset that has all of them shows every text.
constexpr std::string_view russian_letters =
    "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя"_cp1251;

bool screen_codeset_is_utf8() {
  constexpr std::string_view zhe = "ж"_cp1251;
  std::string_view letter = zhe;
  char converted[8];
  const std::size_t size = platform::convert_for_screen(letter, converted, sizeof converted);
  return std::string_view(converted, size) == "\xd0\xb6";
}

// A screen shows the texts in the locale's codeset when that codeset has their letters, and in
// UTF-8 otherwise (the ASCII of the C locale, a locale that could not be loaded, a codeset
// without Cyrillic): nearly every terminal emulator takes UTF-8, and none shows Windows-1251
// bytes as Russian unless its codeset is Windows-1251.
void choose_screen_codeset() {
  if (!output_is_screen()) {
    return;
  }
  const bool locale_shows_russian = platform::open_screen_conversion(platform::locale_codeset()) &&
                                    platform::screen_shows(russian_letters);
  screen.converts = locale_shows_russian || platform::open_screen_conversion("UTF-8");
  if (screen.converts) {
    screen.utf8 = screen_codeset_is_utf8();
  }
}

std::string_view pause_prompt() { return "Для продолжения нажмите любую клавишу . . ."_cp1251; }

// The prompt as the bytes that go to standard output.
std::size_t shown_form(std::string_view cp1251, char* out, std::size_t capacity) {
  if (!screen.converts) {
    const std::size_t size = std::min(cp1251.size(), capacity);
    std::memcpy(out, cp1251.data(), size);
    return size;
  }
  return platform::convert_for_screen(cp1251, out, capacity);
}

}  // namespace

void locale_step() {
  // The environment, and so the locale it names, is the same at every later step; setting it
  // again would only cost time, much of it at every restart of a mode.
  static const bool locale_set = [] {
    std::setlocale(LC_ALL, "");
    choose_screen_codeset();
    return true;
  }();
  static_cast<void>(locale_set);
}

void write_text(std::string_view cp1251) { append(cp1251); }

void line_end() {
  append("\n");
  flush();
}

void empty_line() { line_end(); }

void write_line(std::string_view cp1251) {
  write_text(cp1251);
  line_end();
}

void write_line(std::string_view cp1251, float value) {
  write_text(cp1251);
  write_number(value);
  line_end();
}

void write_number(float value) {
  char text[number_text_capacity];
  append({text, format_number(value, text)});
}

void write_integer(std::int32_t value) {
  char text[number_text_capacity];
  append({text, format_integer(value, text)});
}

void read_number(float& target) { read(target); }

void read_integer(std::int32_t& target) { read(target); }

void pause_step() {
  if (!key_can_be_pressed()) {
    // Nobody can press a key: the prompt shows where the pause was, and the program goes on.
    write_line(pause_prompt());
    return;
  }
  flush();
  char prompt[4 * 64];
  const std::size_t size = shown_form(pause_prompt(), prompt, sizeof prompt);
  if (!platform::pause_at_keyboard({prompt, size}, screen.utf8)) {
    output_failed();
  }
}

void clear_step() {
  if (!output_is_screen() || !key_can_be_pressed()) {
    // In a transcript a form feed marks the place, as the Windows command processor leaves one
    // in redirected output. Where no key can be pressed the pause did not wait, so erasing the
    // screen would take away what was written moments ago, before anyone could read it.
    append("\f");
    return;
  }
  flush();
  if (!platform::erase_screen()) {
    output_failed();
  }
}

void wait(std::chrono::milliseconds duration) { platform::sleep(duration); }

}  // namespace console
