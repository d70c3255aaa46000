// The console operations, and every decision of how they meet a person or a script, the same on
// every system: whether a key can be pressed, whether the output is a screen or gets the bytes
// as they are, when output is written, and what the pause and the clearing do in each case. How
// a screen shows the texts, and the rest of the system's own part, is in platform.h.
#include "console.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "fallbacks.h"
#include "key_press.h"
#include "notation.h"
#include "platform.h"
#include "reading.h"
#include "restart.h"

namespace console {

namespace {

constexpr std::size_t buffer_size = 1 << 16;

// Output waits here until a line ends or the program waits for input.
struct OutputBuffer {
  char bytes[buffer_size];
  std::size_t size = 0;
  // Whether the bytes here begin a line on the screen, so that the part of the line written
  // before a reading is known whole: the line editor shows it as its prompt.
  bool starts_line = true;
};

// Standard input, read a buffer at a time, or a line at a time from the line editor, which keeps
// the line itself. Once the input has ended it stays ended, even on a terminal where more could
// be typed after Ctrl+D.
struct InputBuffer {
  char bytes[buffer_size];
  // What the readings have still to take: in `bytes`, or in the editor's line.
  const char* next = bytes;
  const char* end = bytes;
  // Whether they are the editor's line.
  bool edited = false;
  bool ended = false;
};

// Whether standard input and standard output are terminals, and whether the readings take
// their lines from a line editor there, asked of the system once. The editor serves from then
// on, unless the system finds at the first edited reading that it cannot set it up.
struct Terminals {
  bool asked = false;
  bool input = false;
  bool output = false;
  bool editor = false;
};

// Everything the console keeps between operations, in one place; a process starts with it as
// it is made here.
struct Streams {
  OutputBuffer output;
  InputBuffer input;
  Terminals terminals;
  // The locale is set once: the environment, and so the locale it names, is the same at every
  // later step, and setting it again would only cost time, much of it at every restart of a mode.
  bool locale_set = false;
  // Whether what is written goes to the screen as it shows the texts, settled by the locale step.
  bool on_screen = false;
  platform::Cp1251Conversion screen;
  // How the messages show the texts on every stream, settled by the first of them.
  bool messages_open = false;
  platform::Cp1251Conversion messages;
  // Whether standard output carries the notebook's texts, in the messages' codeset.
  bool notebook = false;
  // Whether the screen's line has text on it that no line end has ended yet.
  bool line_open = false;
  // What the messages' codeset has of the signs the notebook asked about so far.
  std::vector<std::pair<char32_t, bool>> signs_shown;
};

Streams streams;

const Terminals& terminals() {
  Terminals& terminals = streams.terminals;
  if (!terminals.asked) {
    terminals.input = platform::input_is_terminal();
    terminals.output = platform::output_is_terminal();
    // An editor draws the typed line on the screen the keys are typed at.
    terminals.editor = terminals.input && terminals.output && platform::line_editor_serves();
    terminals.asked = true;
  }
  return terminals;
}

// A person can press a key only where standard input is a terminal.
bool key_can_be_pressed() { return terminals().input; }

bool output_is_screen() { return terminals().output; }

const platform::Cp1251Conversion& messages() {
  locale_step();
  if (!streams.messages_open) {
    streams.messages = platform::open_screen();
    streams.messages_open = true;
  }
  return streams.messages;
}

// Standard error is the last place to report to, so a failure to write there has nowhere to go.
void write_error_line(std::initializer_list<std::string_view> texts_and_given) {
  const platform::Cp1251Conversion& screen = messages();
  const platform::Cp1251Conversion bytes_as_they_are;
  bool given = false;
  for (const std::string_view part : texts_and_given) {
    const bool written =
        given ? platform::write_to_error(bytes_as_they_are, platform::shown_in_line(screen, part))
              : platform::write_to_error(screen, part);
    if (!written) {
      return;
    }
    given = !given;
  }
  static_cast<void>(platform::write_to_error(bytes_as_they_are, "\n"));
}

// The reason is the system's, in the language and codeset of the locale. Nothing waiting for
// standard output is written first: that may be what failed.
[[noreturn]] void stream_failed(std::string_view what) {
  const int error = errno;
  locale_step();
  write_error_line({what, std::strerror(error)});
  platform::end_process(EXIT_FAILURE);
}

[[noreturn]] void output_failed() {
  stream_failed("quadratic: не удалось записать стандартный вывод: "_cp1251);
}

bool write_out(std::string_view cp1251) {
  if (streams.notebook) {
    return platform::write_form_everywhere(streams.messages, cp1251);
  }
  if (streams.on_screen) {
    return platform::write_to_screen(streams.screen, cp1251);
  }
  return platform::write_all(cp1251.data(), cp1251.size());
}

// At a terminal standard error shows on the screen of standard output: the complaint gets a line
// of its own, not the end of the prompt the reading was for.
[[noreturn]] void input_failed() {
  if (output_is_screen() && !streams.output.starts_line) {
    static_cast<void>(write_out("\n"));
  }
  stream_failed("quadratic: не удалось прочитать стандартный ввод: "_cp1251);
}

void flush() {
  OutputBuffer& output = streams.output;
  if (output.size == 0) {
    return;
  }
  if (!write_out({output.bytes, output.size})) {
    output_failed();
  }
  output.starts_line = output.bytes[output.size - 1] == '\n';
  output.size = 0;
}

// Writes the lines that have ended, and keeps the part of a line after them.
void write_ended_lines() {
  OutputBuffer& output = streams.output;
  const std::string_view waiting(output.bytes, output.size);
  const std::size_t last_end = waiting.rfind('\n');
  if (last_end == std::string_view::npos) {
    return;
  }
  const std::size_t ended = last_end + 1;
  if (!write_out(waiting.substr(0, ended))) {
    output_failed();
  }
  output.starts_line = true;
  std::memmove(output.bytes, output.bytes + ended, output.size - ended);
  output.size -= ended;
}

// A pipe gets each line as it ends, for whatever reads it as it comes. A screen gets the lines
// in one write when the program next waits (for typing, a key, a while) or ends: the same text,
// shown at the same moment to whoever watches, in fewer system calls.
void line_ended() {
  if (!output_is_screen()) {
    flush();
  }
}

// What the platform writes itself, the pause's prompt and the clearing, ends at a line's start.
void output_at_line_start() { streams.output.starts_line = true; }

// Returns the unfinished line waiting in the output, which a line editor shows as its prompt; the
// view stays good until something is written. The lines ended before it are written first. When
// the bytes waiting do not begin the line, they are written and the prompt is empty.
std::string_view take_unfinished_line() {
  write_ended_lines();
  OutputBuffer& output = streams.output;
  if (!output.starts_line) {
    flush();
    return {};
  }
  const std::string_view waiting(output.bytes, output.size);
  output.size = 0;
  return waiting;
}

// Puts back the unfinished line that take_unfinished_line returned, to be written as any text is.
void keep_unfinished_line(std::string_view line) {
  OutputBuffer& output = streams.output;
  std::memmove(output.bytes, line.data(), line.size());
  output.size = line.size();
}

// What does not fit in what is left of the buffer: what waits there is written first. A text
// longer than the whole buffer (a notebook's line of numbers with thousands of digits, or naming
// such a word) goes out at once, never split, so that a character of several bytes reaches the
// platform whole.
[[gnu::noinline]] void append_beyond_room(std::string_view bytes) {
  flush();
  OutputBuffer& output = streams.output;
  if (bytes.size() > buffer_size) {
    if (!write_out(bytes)) {
      output_failed();
    }
    output.starts_line = bytes.back() == '\n';
    return;
  }
  std::memcpy(output.bytes, bytes.data(), bytes.size());
  output.size = bytes.size();
}

// Nearly everything written is a short text or number that fits in what is left of the buffer,
// so that is one copy; a full buffer is written only once more is to be added.
inline void append(std::string_view bytes) {
  OutputBuffer& output = streams.output;
  if (bytes.size() <= buffer_size - output.size) {
    std::memcpy(output.bytes + output.size, bytes.data(), bytes.size());
    output.size += bytes.size();
    return;
  }
  append_beyond_room(bytes);
}

// A terminal that hung up (its window closed, under nohup) ends the input as Ctrl+D does,
// whether the line editor or the terminal's own line was reading it. It answers every question
// with an I/O error by then, so what standard input is comes from what it was at the start.
long ended_at_hang_up(long count) {
  return count == platform::read_io_error && key_can_be_pressed() ? 0 : count;
}

// A line typed at the terminal the output is shown on ends there with its Enter.
void note_typed_line_end(const InputBuffer& input) {
  const Terminals& seen = terminals();
  if (seen.input && seen.output && input.end != input.next && input.end[-1] == '\n') {
    streams.line_open = false;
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
    const long count = ended_at_hang_up(terminals().editor ? read_edited_line() : read_typed());
    if (count < 0) {
      input_failed();
    }
    input.ended = count == 0;
    input.end = input.next + count;
    note_typed_line_end(input);
    return !input.ended;
  }

  // Input is tied to output: what was written is shown before the program waits for typing.
  long read_typed() {
    flush();
    input.next = input.bytes;
    input.edited = false;
    return platform::read_some(input.bytes, sizeof input.bytes);
  }

  // The line editor draws the line's part written before the reading as its prompt, again at
  // every change of the line, so that the two stay together on the screen. Where it cannot be
  // set up, the readings take the terminal's own line from then on, after the prompt.
  long read_edited_line() {
    const std::string_view prompt = take_unfinished_line();
    input.edited = true;
    // The editor takes its prompt in Windows-1251; the notebook's is in the messages' form.
    const std::string notebook_prompt =
        streams.notebook ? windows_1251_of(platform::typed_in_utf8(streams.messages, prompt))
                         : std::string();
    const long count = platform::read_edited_line(
        streams.screen, streams.notebook ? std::string_view(notebook_prompt) : prompt, input.next);
    if (count != platform::no_line_editor) {
      return count;
    }
    streams.terminals.editor = false;
    keep_unfinished_line(prompt);
    return read_typed();
  }
};

[[noreturn]] void end_at_end_of_input() {
  line_end();
  flush();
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

// Text in the form the notebook's output takes; the screen's line is open until a text ends it.
void append_form(std::string_view form) {
  if (form.empty()) {
    return;
  }
  append(form);
  streams.line_open = form.back() != '\n';
}

bool messages_have(char32_t code_point) {
  for (const auto& [sign, shown] : streams.signs_shown) {
    if (sign == code_point) {
      return shown;
    }
  }
  const bool shown = platform::messages_have(streams.messages, code_point);
  streams.signs_shown.emplace_back(code_point, shown);
  return shown;
}

std::string notebook_form(std::string_view utf8) {
  return platform::messages_form(streams.messages,
                                 with_fallbacks(utf8, [](char32_t c) { return messages_have(c); }));
}

std::string_view pause_prompt() { return "Для продолжения нажмите любую клавишу . . ."_cp1251; }

// A key the pause finds typed ahead, as Windows gives it: there the readings take at most the
// line they read, and the pause the next key. A terminal in line mode hands over only a line too,
// but one that is given its line mode back with bytes already typed hands them all over as one,
// and they wait in the input buffer rather than at the terminal. The next key after the line
// being read (up to its first '\n') is then the pause's: its bytes are taken out of the buffer,
// and what follows them stays for the readings. False when the buffer holds nothing beyond that
// line, and the key is still to come from the keyboard. The line editor reads a line and no
// more, so after an edited line the key is still at the terminal too.
bool take_key_typed_ahead() {
  InputBuffer& input = streams.input;
  if (input.edited) {
    return false;
  }
  const char* const line_end = std::find(input.next, input.end, '\n');
  if (line_end == input.end || line_end + 1 == input.end) {
    return false;
  }
  const auto filled = static_cast<std::size_t>(input.end - input.bytes);
  const auto key_start = static_cast<std::size_t>(line_end + 1 - input.bytes);
  std::size_t key_end = key_start;
  const platform::KeyPress key = platform::read_key(
      [&] {
        return key_end < filled ? static_cast<unsigned char>(input.bytes[key_end++])
                                : platform::no_byte;
      },
      platform::keys_are_utf8(streams.screen));
  if (key.left_over != -1) {
    --key_end;
  }
  std::memmove(input.bytes + key_start, input.bytes + key_end, filled - key_end);
  input.end -= key_end - key_start;
  return true;
}

}  // namespace

void locale_step() {
  if (streams.locale_set) {
    return;
  }
  streams.locale_set = true;
  std::setlocale(LC_ALL, "");
  if (output_is_screen()) {
    streams.screen = platform::open_screen();
    streams.on_screen = true;
  }
}

void restart() {
  std::destroy_at(&streams);
  std::construct_at(&streams);
}

void write_text(std::string_view cp1251) { append(cp1251); }

void line_end() {
  append("\n");
  line_ended();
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
  if (take_key_typed_ahead()) {
    // The key was pressed before the pause came: it goes on at once, as on Windows.
    write_line(pause_prompt());
    return;
  }
  flush();
  // Where the output is no screen, a screen made by default writes the prompt as a pipe gets it.
  if (!platform::pause_at_keyboard(streams.screen, pause_prompt())) {
    output_failed();
  }
  output_at_line_start();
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
  output_at_line_start();
}

void complaint_end() {
  empty_line();
  empty_line();
  pause_step();
  clear_step();
}

void wait(std::chrono::milliseconds duration) {
  flush();
  platform::sleep(duration);
}

void message_line(std::string_view cp1251) {
  const platform::Cp1251Conversion& screen = messages();
  std::string line(cp1251);
  line += '\n';
  if (!platform::write_everywhere(screen, line)) {
    output_failed();
  }
}

void error_line(std::initializer_list<std::string_view> texts_and_given) {
  // Whatever was written to standard output goes before the complaint.
  flush();
  write_error_line(texts_and_given);
}

void notebook_step() {
  messages();
  streams.notebook = true;
}

bool input_is_terminal() { return terminals().input; }

void write_utf8(std::string_view utf8) { append_form(notebook_form(utf8)); }

void write_utf8_line(std::string_view utf8) {
  write_utf8(utf8);
  append_form("\n");
  line_ended();
}

void write_utf8_line_naming(std::string_view before, std::string_view given,
                            std::string_view after) {
  write_utf8(before);
  append_form(platform::given_in_form(streams.messages, given));
  write_utf8_line(after);
}

void start_line() {
  if (streams.line_open) {
    append_form("\n");
  }
}

Line read_line(std::string& line, std::size_t limit) {
  line.clear();
  StandardInput in;
  int c = in.peek();
  if (c == end_of_input) {
    return Line::ended;
  }
  bool beyond_limit = false;
  for (; c != end_of_input && c != '\n'; c = in.peek()) {
    if (line.size() < limit) {
      line += static_cast<char>(c);
    } else {
      beyond_limit = true;
    }
    in.advance();
  }
  const bool line_ended = c == '\n';
  if (line_ended) {
    in.advance();
  }
  if (beyond_limit) {
    return Line::too_long;
  }
  return line_ended ? Line::taken : Line::unended;
}

std::string typed_in_utf8(std::string_view typed) {
  return platform::typed_in_utf8(messages(), typed);
}

void write_utf8_marked(std::string_view line, std::size_t offset) {
  std::string shown(line);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      c = ' ';
    }
  }
  write_utf8_line(shown);
  const std::string before =
      with_fallbacks(std::string_view(shown).substr(0, std::min(offset, shown.size())),
                     [](char32_t sign) { return messages_have(sign); });
  const auto width =
      static_cast<std::size_t>(std::count_if(before.begin(), before.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
      }));
  write_utf8_line(std::string(width, ' ') + "^");
}

void end_notebook() {
  start_line();
  flush();
  platform::end_process(EXIT_SUCCESS);
}

std::string_view end_of_input_keys() { return platform::end_of_input_keys(); }

std::string_view manual_reference() { return platform::manual_reference(); }

bool is_help_switch(std::string_view argument) {
  const std::string_view help_switch = platform::help_switch();
  return !help_switch.empty() && argument == help_switch;
}

}  // namespace console
