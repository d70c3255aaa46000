// The console's side of the system in the page (quadratic.html), built with emscripten. The page
// runs the program in an instance of its own for each session and for each run of its test hook
// (web/page.js), and gives each a host: the terminal of the page (xterm.js), or a pipe with the
// whole standard input. Every wait, for a key, a line or a sleep, is a JavaScript promise, awaited
// through Asyncify, so that the page goes on while the program waits.
//
// The page's codeset is UTF-8: the screen's texts and the keys go through the same conversion as on
// a POSIX terminal under a UTF-8 locale (posix_screen.cpp). The line editor is the program's own,
// over the keys that the shared grammar reads (key_press.h), with the bindings the POSIX editor
// gives libedit; Ctrl+C is the page's, as the terminal's line discipline has it elsewhere.
#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "key_press.h"
#include "platform.h"
#include "posix_io.h"
#include "posix_screen.h"

namespace {

// What the host's byte source answers besides a byte: no byte ready, and a resize of the terminal.
constexpr int terminal_resized = -2;

// clang-format off
EM_JS(int, host_is_terminal, (), { return Module.host.terminal ? 1 : 0; });

EM_ASYNC_JS(int, host_read, (char* buffer, int size), {
  const bytes = await Module.host.read(size);
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

EM_ASYNC_JS(int, host_wait_for_byte, (), { return await Module.host.waitForByte(); });

EM_JS(int, host_byte_now, (), { return Module.host.byteNow(); });

EM_JS(void, host_write, (int descriptor, const char* bytes, int size), {
  Module.host.write(descriptor, HEAPU8.slice(bytes, bytes + size));
});

EM_JS(int, host_columns, (), { return Module.host.columns(); });

EM_ASYNC_JS(void, host_sleep, (int milliseconds), {
  await new Promise(resolve => setTimeout(resolve, milliseconds));
});

// The host is told, and the program waits for ever: the page drops the instance.
EM_ASYNC_JS(void, host_end, (int status), {
  Module.host.ended(status);
  await new Promise(() => {});
});
// clang-format on

}  // namespace

namespace console::platform {

namespace {

bool write_text(std::string_view text) { return write_all_to(1, text.data(), text.size()); }

// The rest of a key arrives with its first byte: the terminal sends a key's bytes together.
int byte_of_this_key() {
  const int byte = host_byte_now();
  return byte < 0 ? no_byte : byte;
}

// The next key typed at the keyboard of `screen`; a resize, an empty key.
KeyPress next_key(const Cp1251Conversion& screen, bool& resized) {
  resized = false;
  bool first = true;
  return read_key(
      [&] {
        if (!first) {
          return byte_of_this_key();
        }
        first = false;
        const int byte = host_wait_for_byte();
        resized = byte == terminal_resized;
        return byte < 0 ? no_byte : byte;
      },
      keys_are_utf8(screen));
}

// What the editor's keys do: the functions of libedit that the POSIX editor binds them to.
enum class Action {
  none,
  insert,
  enter,
  backspace,
  delete_next,
  delete_or_end,
  left,
  right,
  home,
  end,
  previous_word,
  next_word,
  delete_next_word,
  delete_previous_word,
  kill_to_start,
  kill_to_end,
  previous_history,
  next_history,
};

Action action_of_function(std::string_view function) {
  struct Named {
    std::string_view function;
    Action action;
  };
  constexpr Named actions[] = {
      {"ed-prev-history", Action::previous_history},
      {"ed-next-history", Action::next_history},
      {"ed-next-char", Action::right},
      {"ed-prev-char", Action::left},
      {"ed-move-to-beg", Action::home},
      {"ed-move-to-end", Action::end},
      {"ed-delete-next-char", Action::delete_next},
      {"ed-prev-word", Action::previous_word},
      {"em-next-word", Action::next_word},
      {"em-delete-next-word", Action::delete_next_word},
      {"ed-delete-prev-word", Action::delete_previous_word},
  };
  for (const Named& named : actions) {
    if (named.function == function) {
      return named.action;
    }
  }
  return Action::none;
}

// The control keys of emacs mode, as a shell's line editor has them.
Action action_of_control(unsigned char byte) {
  switch (byte) {
    case '\r':
    case '\n':
      return Action::enter;
    case 0x7F:
    case '\b':
      return Action::backspace;
    case 0x01:
      return Action::home;
    case 0x05:
      return Action::end;
    case 0x02:
      return Action::left;
    case 0x06:
      return Action::right;
    case 0x04:
      return Action::delete_or_end;
    case 0x0B:
      return Action::kill_to_end;
    case 0x15:
      return Action::kill_to_start;
    case 0x17:
      return Action::delete_previous_word;
    case 0x10:
      return Action::previous_history;
    case 0x0E:
      return Action::next_history;
    default:
      return Action::none;
  }
}

Action action_of(const KeyPress& key) {
  const std::string_view bytes = kept_bytes(key);
  if (bytes.empty() || is_too_long(key)) {
    return Action::none;
  }
  const auto first = static_cast<unsigned char>(bytes.front());
  if (first == escape_byte) {
    for (const Binding& binding : bound_sequences) {
      if (bytes == binding.keys) {
        return action_of_function(binding.function);
      }
    }
    return Action::none;
  }
  if (first < 0x20 || first == 0x7F) {
    return action_of_control(first);
  }
  return Action::insert;
}

// The characters of UTF-8 text, each kept as its bytes: the editor moves by characters, each one
// column wide, as the page's letters, digits and signs are.
using Characters = std::vector<std::string>;

Characters characters_of(std::string_view utf8) {
  Characters characters;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t size = 1;
    while (i + size < utf8.size() && (static_cast<unsigned char>(utf8[i + size]) & 0xC0U) == 0x80) {
      ++size;
    }
    characters.emplace_back(utf8.substr(i, size));
    i += size;
  }
  return characters;
}

std::string joined(const Characters& characters) {
  std::string text;
  for (const std::string& character : characters) {
    text += character;
  }
  return text;
}

bool is_word_character(const std::string& character) {
  const auto byte = static_cast<unsigned char>(character.front());
  return byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
         (byte >= 'A' && byte <= 'Z');
}

// Enough lines to go back to, as in the POSIX editor.
constexpr std::size_t history_size = 100;

struct Editor {
  std::vector<Characters> history;
  // The line being edited, the prompt before it (in UTF-8) and where the cursor stands.
  Characters line;
  Characters prompt;
  std::size_t cursor = 0;
  // Which line of the history is shown: history.size() for the new one, kept in `new_line`.
  std::size_t shown_history = 0;
  Characters new_line;
  // The columns from the prompt's start to where the terminal's cursor was left, and the
  // terminal's width then. xterm.js reflows every row on a resize but those of the cursor's line,
  // which it leaves to the program: they stay the rows they were drawn as.
  std::size_t drawn_offset = 0;
  std::size_t drawn_columns = 1;
  // The line returned, whole, its '\n' included.
  std::string returned;
};

Editor editor;

std::string cursor_moves(std::size_t rows_up, std::size_t column) {
  std::string moves;
  if (rows_up > 0) {
    moves += "\x1b[" + std::to_string(rows_up) + "A";
  }
  moves += '\r';
  if (column > 0) {
    moves += "\x1b[" + std::to_string(column) + "C";
  }
  return moves;
}

// Draws the prompt and the line again from the prompt's start, and puts the cursor in its place.
// The terminal wraps a line at its width, and keeps a cursor at the end of a full row waiting on
// it: a line end moves it to the next row, so that its place is known.
void redraw() {
  const auto columns = static_cast<std::size_t>(std::max(host_columns(), 1));
  std::string out = cursor_moves(editor.drawn_offset / editor.drawn_columns, 0);
  out += joined(editor.prompt) + joined(editor.line);
  const std::size_t end = editor.prompt.size() + editor.line.size();
  if (end > 0 && end % columns == 0) {
    out += "\r\n";
  }
  out += "\x1b[J";
  const std::size_t target = editor.prompt.size() + editor.cursor;
  out += cursor_moves(end / columns - target / columns, target % columns);
  editor.drawn_offset = target;
  editor.drawn_columns = columns;
  write_text(out);
}

void show_history_line(std::size_t index) {
  if (editor.shown_history == editor.history.size()) {
    editor.new_line = editor.line;
  }
  editor.shown_history = index;
  editor.line = index == editor.history.size() ? editor.new_line : editor.history[index];
  editor.cursor = editor.line.size();
}

std::size_t start_of_previous_word() {
  std::size_t at = editor.cursor;
  while (at > 0 && !is_word_character(editor.line[at - 1])) {
    --at;
  }
  while (at > 0 && is_word_character(editor.line[at - 1])) {
    --at;
  }
  return at;
}

std::size_t end_of_next_word() {
  std::size_t at = editor.cursor;
  while (at < editor.line.size() && !is_word_character(editor.line[at])) {
    ++at;
  }
  while (at < editor.line.size() && is_word_character(editor.line[at])) {
    ++at;
  }
  return at;
}

void erase(std::size_t from, std::size_t to) {
  editor.line.erase(editor.line.begin() + static_cast<std::ptrdiff_t>(from),
                    editor.line.begin() + static_cast<std::ptrdiff_t>(to));
  editor.cursor = from;
}

// What a key does to the line.
void edit(Action action, const KeyPress& key) {
  Characters& line = editor.line;
  std::size_t& cursor = editor.cursor;
  switch (action) {
    case Action::insert:
      line.insert(line.begin() + static_cast<std::ptrdiff_t>(cursor), std::string(kept_bytes(key)));
      ++cursor;
      break;
    case Action::backspace:
      if (cursor > 0) {
        erase(cursor - 1, cursor);
      }
      break;
    case Action::delete_next:
    case Action::delete_or_end:
      if (cursor < line.size()) {
        erase(cursor, cursor + 1);
      }
      break;
    case Action::left:
      cursor -= cursor > 0 ? 1 : 0;
      break;
    case Action::right:
      cursor += cursor < line.size() ? 1 : 0;
      break;
    case Action::home:
      cursor = 0;
      break;
    case Action::end:
      cursor = line.size();
      break;
    case Action::previous_word:
      cursor = start_of_previous_word();
      break;
    case Action::next_word:
      cursor = end_of_next_word();
      break;
    case Action::delete_next_word:
      erase(cursor, end_of_next_word());
      break;
    case Action::delete_previous_word:
      erase(start_of_previous_word(), cursor);
      break;
    case Action::kill_to_start:
      erase(0, cursor);
      break;
    case Action::kill_to_end:
      erase(cursor, line.size());
      break;
    case Action::previous_history:
      if (editor.shown_history > 0) {
        show_history_line(editor.shown_history - 1);
      }
      break;
    case Action::next_history:
      if (editor.shown_history < editor.history.size()) {
        show_history_line(editor.shown_history + 1);
      }
      break;
    case Action::enter:
    case Action::none:
      break;
  }
}

// Windows-1251 text as `screen` shows it.
std::string shown_on(const Cp1251Conversion& screen, std::string_view cp1251) {
  std::string shown;
  char converted[4096];
  while (!cp1251.empty()) {
    shown.append(converted, convert_for_screen(screen, cp1251, converted, sizeof converted));
  }
  return shown;
}

void begin_line(const Cp1251Conversion& screen, std::string_view prompt) {
  editor.prompt = characters_of(shown_on(screen, prompt));
  editor.line.clear();
  editor.cursor = 0;
  editor.drawn_offset = 0;
  editor.shown_history = editor.history.size();
  redraw();
}

// The line entered: the cursor goes past its end, and the history keeps it.
void end_line() {
  editor.cursor = editor.line.size();
  redraw();
  const auto columns = static_cast<std::size_t>(std::max(host_columns(), 1));
  const std::size_t end = editor.prompt.size() + editor.line.size();
  if (end == 0 || end % columns != 0) {
    write_text("\n");
  }
  if (!editor.line.empty()) {
    editor.history.push_back(editor.line);
    if (editor.history.size() > history_size) {
      editor.history.erase(editor.history.begin());
    }
  }
  editor.returned = joined(editor.line) + "\n";
}

}  // namespace

bool input_is_terminal() { return host_is_terminal() != 0; }

bool output_is_terminal() { return host_is_terminal() != 0; }

bool error_is_terminal() { return host_is_terminal() != 0; }

long read_some(char* buffer, std::size_t size) {
  return host_read(buffer, static_cast<int>(std::min<std::size_t>(size, 1 << 20)));
}

bool write_all_to(int descriptor, const char* bytes, std::size_t size) {
  host_write(descriptor, bytes, static_cast<int>(size));
  return true;
}

bool write_all(const char* bytes, std::size_t size) { return write_all_to(1, bytes, size); }

bool line_editor_serves() { return true; }

long read_edited_line(const Cp1251Conversion& screen, std::string_view prompt, const char*& line) {
  begin_line(screen, prompt);
  for (;;) {
    bool resized = false;
    const KeyPress key = next_key(screen, resized);
    const Action action = action_of(key);
    if (action == Action::delete_or_end && editor.line.empty()) {
      return 0;
    }
    if (action == Action::enter) {
      end_line();
      line = editor.returned.data();
      return static_cast<long>(editor.returned.size());
    }
    edit(action, key);
    if (resized || action != Action::none) {
      redraw();
    }
  }
}

bool pause_at_keyboard(const Cp1251Conversion& screen, std::string_view prompt) {
  write_text(shown_on(screen, prompt));
  for (bool resized = true; resized;) {
    next_key(screen, resized);
  }
  return write_text("\n");
}

bool erase_screen() { return write_text("\x1b[H\x1b[2J"); }

void sleep(std::chrono::milliseconds duration) { host_sleep(static_cast<int>(duration.count())); }

void end_process(int status) {
  for (;;) {
    host_end(status);
  }
}

std::string_view manual_reference() { return "README.txt"; }

std::string_view help_switch() { return {}; }

}  // namespace console::platform
