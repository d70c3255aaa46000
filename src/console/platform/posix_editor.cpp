// The line editor of the readings on a POSIX terminal: libedit in its emacs mode, with the lines
// typed earlier in this run to go back to. It is set up at the first edited reading and ended
// with the process. Nothing is read from or written to a file: no ~/.editrc, no history file;
// the program keeps nothing past the process.
//
// The keys reach libedit through the program's own reader, which takes every escape sequence a
// key sends whole, by the terminal's grammar, and hands libedit only those bound here: any other
// (Insert, F9, a mouse report, the markers of a paste) is dropped whole, so no part of it lands in
// the line.
//
// While it waits for a line the program's own guard (posix_terminal_guard.h) keeps the terminal
// safe from signals, rather than libedit's, which passes each signal on to the whole process
// group and so ends or stops the shell that started the program too. The terminal is in the
// editor's own mode while a line is edited, and gets back exactly the settings it had before
// the line once it ends; a signal that ends the program gives them back first, Ctrl+Z gives the
// shell them while the program is stopped, and after fg, a resize or a continue the reading itself
// draws the prompt and the half-typed line again, outside any handler.
#include <histedit.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>

#include "interruption.h"
#include "key_press.h"
#include "platform.h"
#include "posix_io.h"
#include "posix_keyboard.h"
#include "posix_screen.h"
#include "posix_terminal.h"
#include "posix_terminal_guard.h"
#include "redraw_geometry.h"

namespace console::platform {

namespace {

// Enough lines to go back to; the history's memory stays bounded however long the program runs.
constexpr int history_size = 100;

// The control keys that libedit's emacs mode does not bind as a shell's line editor does: Ctrl+D
// as below, Ctrl+W and Ctrl+U erase back to the start of the word and of the line.
// Ctrl+D, as a key typed ahead while the terminal took its own line is given to libedit.
constexpr char end_of_input_key = '\x04';

constexpr Binding control_keys[] = {
    {"^D", "delete-or-end-input"},
    {"^W", "ed-delete-prev-word"},
    {"^U", "vi-kill-line-prev"},
};

// How a read of a key's byte went: a byte came, the keys have ended, the read failed, or no byte
// came within the time the rest of a sequence has.
enum class KeyByteRead { byte, ended, failed, too_late };

// What the editor keeps for the line being read, set afresh, whole, as each line begins.
struct ThisLine {
  // Whether the terminal's settings are guarded for the line, and whether it is in the editor's
  // own mode yet.
  bool guarded = false;
  bool own_mode_entered = false;
  // Whether the keys have ended (a terminal that hung up), as against failed.
  bool keys_ended = false;
  // How the last read of a key's byte went.
  KeyByteRead last_read = KeyByteRead::byte;
  // How many lines up the history the line shown is.
  int history_steps_up = 0;
  // The bound sequence being handed to libedit, a byte a call.
  KeyPress bound;
  std::size_t handed = 0;
  // The line and the cursor's place in it as last drawn with their combining marks.
  std::wstring drawn_with_marks;
  std::size_t cursor_drawn_with_marks = 0;
  // The bytes the terminal said it held at the last wait that ended, less those read since: each
  // is read without a wait before it, and the drawing goes out once they are all read.
  std::size_t bytes_waiting = 0;
};

// What libedit's two modes were found to be for the settings a line began with: whether its mode
// for editing is the editor's own, and whether the mode it leaves after the line is those
// settings. Both depend on the settings alone, as long as libedit finds the editor's mode in
// place as each line begins: outside a cooked mode libedit takes in nothing of the settings it
// finds but their speed. Each is asked of the terminal once for those settings, with one
// tcgetattr, and asked again once libedit may have taken in others.
struct LibeditModes {
  termios before{};
  std::optional<bool> editing_is_own;
  std::optional<bool> ending_gives_back;
};

// Everything the editor keeps, from its set-up at the first edited reading to the end of the
// process, which ends it. libedit's callbacks find it as libedit's client data.
struct Editor {
  Editor() = default;
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;
  ~Editor();

  EditLine* line = nullptr;
  History* history = nullptr;
  // The prompt in the screen's codeset, which libedit asks for at every drawing of the line, and
  // the columns it takes on the screen.
  char prompt[4096];
  int prompt_columns = 0;
  // The signal mask of the wait for a key, which lets through the signals after which the line
  // is drawn again (Ctrl+Z, a continue, a resize). Outside that wait, while libedit draws, they
  // are blocked, so that they break only the wait and the drawing is done here, never in a
  // handler.
  sigset_t mask_while_waiting;
  ThisLine this_line;
  // What the terminal does with a wrapped line at a resize, once a resize has told, or its
  // environment.
  Resizing resizing = Resizing::unknown;
  // Whether the terminal once left the question where its cursor is unanswered.
  bool cursor_unreported = false;
  // Whether a character of no width (a combining mark) was typed in this run, in a line or one
  // that the history may bring back.
  bool zero_width_typed = false;
  // Where libedit and the editor draw: `drawing`, gathered until the editor waits for a key.
  // libedit flushes its output before each key it reads, which on the terminal itself would be a
  // write a key typed.
  FILE* output = nullptr;
  std::string drawing;
  LibeditModes libedit_modes;
  // The keys typed ahead, which the editor reads before the terminal's.
  KeysTypedAhead& typed_ahead = keys_typed_ahead();
};

Editor& editor_of(EditLine* line) {
  void* editor = nullptr;
  el_get(line, EL_CLIENTDATA, &editor);
  return *static_cast<Editor*>(editor);
}

// What libedit and the editor have drawn goes to the terminal: before each wait for a key, so
// that a burst of keys costs one write of their echo, and as the line ends.
void write_drawing(std::string& drawing) {
  if (!drawing.empty()) {
    write_all_to(STDOUT_FILENO, drawing.data(), drawing.size());
    drawing.clear();
  }
}

void show_drawing(Editor& editor) {
  std::fflush(editor.output);
  write_drawing(editor.drawing);
}

ssize_t gather_drawing(void* drawing, const char* bytes, std::size_t size) {
  static_cast<std::string*>(drawing)->append(bytes, size);
  return static_cast<ssize_t>(size);
}

// At the end of the process, after libedit's own end.
int show_last_drawing(void* drawing) {
  write_drawing(*static_cast<std::string*>(drawing));
  return 0;
}

FILE* gathered_output(std::string& drawing) {
  cookie_io_functions_t functions{};
  functions.write = gather_drawing;
  functions.close = show_last_drawing;
  return fopencookie(&drawing, "w", functions);
}

char* current_prompt(EditLine* line) { return editor_of(line).prompt; }

// Ctrl+D: on an empty line it ends the input, as the terminal's own line does, and shows nothing
// (libedit's own shows "^D"); elsewhere it deletes the character under the cursor.
unsigned char delete_or_end_input(EditLine* line, int /*key*/) {
  const LineInfo* typed = el_line(line);
  if (typed->buffer == typed->lastchar) {
    return CC_EOF;
  }
  if (typed->cursor == typed->lastchar) {
    return CC_ERROR;
  }
  el_cursor(line, 1);
  el_deletestr(line, 1);
  return CC_REFRESH;
}

// The columns a character takes as libedit shows it: a control character as ^X.
int columns_of(wchar_t character) {
  const int columns = wcwidth(character);
  return columns < 0 ? 2 : columns;
}

int columns_between(const wchar_t* from, const wchar_t* to) {
  int columns = 0;
  for (const wchar_t* character = from; character < to; ++character) {
    columns += columns_of(*character);
  }
  return columns;
}

// The columns from the prompt's start to the cursor, as the line is drawn.
int cursor_offset(EditLine* line) {
  Editor& editor = editor_of(line);
  const LineInfoW* typed = el_wline(line);
  return editor.prompt_columns + columns_between(typed->buffer, typed->cursor);
}

int screen_width(EditLine* line) {
  int width = 0;
  return el_get(line, EL_GETTC, "co", &width) == 0 ? width : 0;
}

// The characters in the locale's codeset, as libedit writes them.
std::string encoded(const wchar_t* from, const wchar_t* to) {
  std::string bytes;
  std::mbstate_t encoding{};
  char character[MB_LEN_MAX];
  for (const wchar_t* at = from; at < to; ++at) {
    const std::size_t size = std::wcrtomb(character, *at, &encoding);
    if (size != static_cast<std::size_t>(-1)) {
      bytes.append(character, size);
    }
  }
  return bytes;
}

// libedit keeps a cell a character in its picture of the screen, and a combining mark, which
// takes no column, has none: drawing a line again it puts a mark in the cell that the next
// character then takes, so the mark vanishes from the screen, and writing one typed at the end
// it counts a column that the terminal's cursor does not move. Such a line is drawn again by
// libedit, which so knows the cells right, then by the editor over it, marks and all.
bool holds_zero_width(const LineInfoW* typed) {
  return std::any_of(typed->buffer, typed->lastchar,
                     [](wchar_t character) { return wcwidth(character) == 0; });
}

// The character under the cursor with the marks on it, or a blank at the line's end.
std::string character_under_cursor(const LineInfoW* typed) {
  if (typed->cursor == typed->lastchar) {
    return " ";
  }
  const wchar_t* end = typed->cursor + 1;
  while (end < typed->lastchar && wcwidth(*end) == 0) {
    ++end;
  }
  return encoded(typed->cursor, end);
}

// From the cursor where libedit left it, the prompt and the whole line over libedit's drawing,
// then, for a cursor inside the line, back to the prompt's start and over again up to the cursor.
// The cells are the same but for the marks, so nothing is cleared. A cursor at the right margin
// has its wrap made, as libedit makes it, by the character under it written again. Written whole,
// character after character, the rows of a wrapped line are one line to the terminal: libedit
// moves down a row over the blanks that end one instead, and a terminal that wraps its lines
// again at a resize (tmux) takes such rows for lines of their own.
void draw_whole(EditLine* line) {
  Editor& editor = editor_of(line);
  const int width = screen_width(line);
  if (width <= 0) {
    return;
  }
  const LineInfoW* typed = el_wline(line);
  const int cursor = cursor_offset(line);
  const int end = editor.prompt_columns + columns_between(typed->buffer, typed->lastchar);
  std::string drawing = rows_up(cursor / width) + editor.prompt;
  drawing += encoded(typed->buffer, typed->lastchar);
  if (typed->cursor != typed->lastchar) {
    drawing += rows_up(rows_written_over(end, width)) + editor.prompt;
    drawing += encoded(typed->buffer, typed->cursor);
  }
  if (ends_at_the_margin(cursor, width)) {
    drawing += character_under_cursor(typed) + rows_up(0);
  }
  std::fwrite(drawing.data(), 1, drawing.size(), editor.output);
  ThisLine& state = editor.this_line;
  state.drawn_with_marks.assign(typed->buffer, typed->lastchar);
  state.cursor_drawn_with_marks = static_cast<std::size_t>(typed->cursor - typed->buffer);
}

bool drawn_with_marks_as_it_is(const ThisLine& state, const LineInfoW* typed) {
  return state.cursor_drawn_with_marks == static_cast<std::size_t>(typed->cursor - typed->buffer) &&
         std::wstring_view(typed->buffer,
                           static_cast<std::size_t>(typed->lastchar - typed->buffer)) ==
             state.drawn_with_marks;
}

// After a key that changed a line with a combining mark, or one that had a mark when it was last
// drawn with its marks (the mark erased, or the character under it), the line is drawn again in
// place: libedit would leave an erased mark on the screen, in a cell it takes to hold only the
// character. The terminal's cursor is where the marks' lack of columns puts it.
void draw_marks_again_if_changed(EditLine* line) {
  Editor& editor = editor_of(line);
  if (!editor.zero_width_typed) {
    return;
  }
  const LineInfoW* typed = el_wline(line);
  const bool marks_drawn = std::any_of(editor.this_line.drawn_with_marks.begin(),
                                       editor.this_line.drawn_with_marks.end(),
                                       [](wchar_t character) { return wcwidth(character) == 0; });
  if ((!holds_zero_width(typed) && !marks_drawn) ||
      drawn_with_marks_as_it_is(editor.this_line, typed)) {
    return;
  }
  const int width = screen_width(line);
  const std::string clearing = rows_up_cleared(width > 0 ? cursor_offset(line) / width : 0);
  std::fwrite(clearing.data(), 1, clearing.size(), editor.output);
  el_set(line, EL_REFRESH);
  draw_whole(line);
}

// How long the terminal has to say where its cursor is; on a local terminal it answers at once.
constexpr auto answer_wait = std::chrono::milliseconds(200);

timespec time_left_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::max(deadline - std::chrono::steady_clock::now(),
                             std::chrono::steady_clock::duration::zero());
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds);
  return {static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

// Asks the terminal where its cursor is, and waits a moment for the answer. Every other byte that
// arrives meanwhile is a key typed, kept in order for whatever reads the keys next (the line, or
// the pause after it); the answer alone is taken out. A terminal that does not answer in time is
// not asked again: its answer, should it come later, is an escape sequence bound to nothing, which
// the key reader drops whole. Returns the cursor's column counted from 0, or -1 with no answer.
int reported_cursor_column(Editor& editor) {
  if (editor.cursor_unreported) {
    return -1;
  }
  std::fputs("\x1b[6n", editor.output);
  show_drawing(editor);
  editor.this_line.bytes_waiting = 0;
  const auto deadline = std::chrono::steady_clock::now() + answer_wait;
  std::string arrived;
  int column = -1;
  for (;;) {
    pollfd watched = {STDIN_FILENO, POLLIN, 0};
    const int ready = retried_on_interruption([&] {
      const timespec left = time_left_until(deadline);
      return ppoll(&watched, 1, &left, nullptr);
    });
    if (ready == 0) {
      editor.cursor_unreported = true;
    }
    char byte = 0;
    if (ready <= 0 ||
        retried_on_interruption([&] { return ::read(STDIN_FILENO, &byte, 1); }) != 1) {
      break;
    }
    arrived.push_back(byte);
    std::size_t report_start = 0;
    column = reported_column(arrived, report_start);
    if (column >= 0) {
      arrived.erase(report_start);
      break;
    }
  }
  editor.typed_ahead.keep(arrived);
  return column;
}

// The rows from the cursor's up to the prompt's, after a resize from the width the line was
// drawn at to the width the terminal has now (redraw_geometry.h); the terminal is asked where
// its cursor is only where the two kinds of terminal differ in that.
int rows_up_to_prompt(EditLine* line) {
  Editor& editor = editor_of(line);
  const int offset = cursor_offset(line);
  const int drawn_at = screen_width(line);
  const int told = columns_now();
  const int now = told > 0 ? told : drawn_at;
  const RowsUp rows = rows_up_by_kind(offset, drawn_at, now);
  const int column = rows.kept == rows.wrapped_again ? -1 : reported_cursor_column(editor);
  return platform::rows_up_to_prompt(offset, drawn_at, now, column, editor.resizing);
}

// After fg the shell has left the cursor at the start of a line of its own, and the prompt and
// the line are drawn there. After a resize or a continue without a stop they are drawn again in
// place: from the prompt's row the screen is cleared first. The size is taken as the terminal has
// it now (it may have changed while the program was stopped).
void draw_again_if_asked(EditLine* line) {
  Editor& editor = editor_of(line);
  const bool returned_from_stop = take_return_from_stop();
  const bool continued = take_continue();
  const bool resized = take_resize();
  if (!returned_from_stop && !continued && !resized) {
    return;
  }
  if (!returned_from_stop) {
    const std::string clearing = rows_up_cleared(rows_up_to_prompt(line));
    std::fwrite(clearing.data(), 1, clearing.size(), editor.output);
  }
  el_resize(line);
  el_set(line, EL_REFRESH);
  // A terminal that wraps its lines again needs the rows of the line to be one line of its own
  // (draw_whole). libedit takes a terminal narrower than two columns for one 80 wide; its picture
  // of the rows is then no guide to drawing over it.
  const int columns = columns_now();
  const bool rows_rejoined =
      editor.resizing == Resizing::wraps_again && columns >= 2 && screen_width(line) == columns;
  if (holds_zero_width(el_wline(line)) || rows_rejoined) {
    draw_whole(line);
  }
}

// libedit has the terminal in its mode by the time it waits for the first key of a line; that
// mode is libedit's idea of a line editor's, which the editor's own replaces where they differ
// (the user's settings changed since libedit was set up). libedit binds the terminal's erase, kill
// and other characters anew when they differ from those it knew, and so may have taken a control
// key of the editor's.
void enter_own_mode_once(Editor& editor) {
  if (editor.this_line.own_mode_entered) {
    return;
  }
  editor.this_line.own_mode_entered = true;
  if (editor.this_line.guarded) {
    std::optional<bool>& editing_is_own = editor.libedit_modes.editing_is_own;
    if (!editing_is_own) {
      editing_is_own = own_settings_in_place();
    }
    take_own_settings_back(*editing_is_own);
  }
  for (const Binding& binding : control_keys) {
    el_set(editor.line, EL_BIND, binding.keys, binding.function, nullptr);
  }
}

// How long the rest of an escape sequence may take once a byte past its Esc has come: a
// terminal sends a key's bytes together, even over a slow link, while a person who typed Esc and
// "[" as Alt+[ types what follows a good while later, as text. readline waits as long.
constexpr auto rest_of_sequence_wait = std::chrono::milliseconds(500);

// How many bytes the terminal holds for the program to read.
std::size_t bytes_the_terminal_holds() {
  int held = 0;
  return ioctl(STDIN_FILENO, FIONREAD, &held) == 0 && held > 0 ? static_cast<std::size_t>(held) : 0;
}

KeyByteRead byte_read(char& byte) {
  const ssize_t count = retried_on_interruption([&] { return ::read(STDIN_FILENO, &byte, 1); });
  if (count > 0) {
    return KeyByteRead::byte;
  }
  return count == 0 ? KeyByteRead::ended : KeyByteRead::failed;
}

// The next byte where it is at hand, read without a wait: a key typed ahead, which comes first (a
// Ctrl+D among them is the key it is in single-key mode), or a byte the terminal said it holds.
// Nothing when the editor has to wait for the byte.
std::optional<KeyByteRead> byte_at_hand(Editor& editor, char& byte) {
  if (editor.typed_ahead.waiting()) {
    const int key = editor.typed_ahead.take();
    byte = key == end_of_input_typed ? end_of_input_key : static_cast<char>(key);
    return KeyByteRead::byte;
  }
  ThisLine& state = editor.this_line;
  if (state.bytes_waiting == 0) {
    return std::nullopt;
  }
  --state.bytes_waiting;
  const KeyByteRead read = byte_read(byte);
  if (read == KeyByteRead::failed && errno == EAGAIN) {
    // A non-blocking terminal whose bytes went meanwhile: they are waited for after all.
    state.bytes_waiting = 0;
    return std::nullopt;
  }
  return read;
}

// Reads one byte and no more: the keys typed after the line stay in the terminal for the pause,
// and those typed after a Ctrl+D that ends the input for the shell, which no program can hand
// back to the terminal once it has read them. A byte at hand comes first; only when none is left
// does the drawing go out and the editor wait. It waits for the byte itself, so a terminal
// another program left non-blocking waits as well; for ever, or, for the rest of a sequence,
// until `deadline`.
KeyByteRead read_key_byte(Editor& editor, char& byte,
                          const std::optional<std::chrono::steady_clock::time_point>& deadline) {
  enter_own_mode_once(editor);
  for (;;) {
    draw_again_if_asked(editor.line);
    if (const std::optional<KeyByteRead> read = byte_at_hand(editor, byte)) {
      return *read;
    }
    show_drawing(editor);
    pollfd watched = {STDIN_FILENO, POLLIN, 0};
    const timespec left = deadline ? time_left_until(*deadline) : timespec{};
    const int ready = ppoll(&watched, 1, deadline ? &left : nullptr, &editor.mask_while_waiting);
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      return KeyByteRead::failed;
    }
    if (ready == 0) {
      return KeyByteRead::too_late;
    }
    const std::size_t held = bytes_the_terminal_holds();
    const KeyByteRead read = byte_read(byte);
    if (read == KeyByteRead::byte && held > 1) {
      editor.this_line.bytes_waiting = held - 1;
    }
    if (read != KeyByteRead::failed || errno != EAGAIN) {
      return read;
    }
  }
}

// The bytes of one key for the key grammar, what each read returned kept for the line. The first
// byte, and those after an Esc alone, are waited for as long as it takes: Esc is a prefix, as in
// emacs. Past that the key ends where the keys pause, and what comes after the pause is typed
// text.
struct KeyBytes {
  Editor& editor;
  bool escapes_only = true;

  int operator()() {
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (!escapes_only) {
      deadline = std::chrono::steady_clock::now() + rest_of_sequence_wait;
    }
    char byte = 0;
    ThisLine& state = editor.this_line;
    state.last_read = read_key_byte(editor, byte, deadline);
    if (state.last_read != KeyByteRead::byte) {
      return no_byte;
    }
    const int read = static_cast<unsigned char>(byte);
    escapes_only = escapes_only && read == escape_byte;
    return read;
  }
};

// The function of libedit's that `key` is bound to here, or nullptr for a key that does nothing.
const char* bound_function(const KeyPress& key) {
  const std::string_view read = kept_bytes(key);
  if (is_too_long(key)) {
    return nullptr;
  }
  const auto* found = std::find_if(std::begin(bound_sequences), std::end(bound_sequences),
                                   [&](const Binding& bound) { return read == bound.keys; });
  return found == std::end(bound_sequences) ? nullptr : found->function;
}

int history_entries(const Editor& editor) {
  HistEvent event;
  return editor.history != nullptr && history(editor.history, &event, H_GETSIZE) == 0 ? event.num
                                                                                      : 0;
}

// Ctrl+P and Ctrl+N, which emacs's keys bind to the history as Up and Down.
constexpr wchar_t history_up_key = L'\x10';
constexpr wchar_t history_down_key = L'\x0e';

// Whether a key that moves through the history is to reach libedit. Its ed-next-history below
// the newest line puts back the line it saved when it last went up, another line's or none, in
// place of the line typed: Down does nothing there, as in a shell's editor, and the editor counts
// the steps up to know where that is.
bool history_move_passes(Editor& editor, bool up) {
  int& steps_up = editor.this_line.history_steps_up;
  if (up) {
    steps_up = std::min(steps_up + 1, history_entries(editor));
    return true;
  }
  if (steps_up == 0) {
    return false;
  }
  --steps_up;
  return true;
}

// Whether a bound key reaches libedit.
bool passes(Editor& editor, const char* function) {
  const std::string_view name = function;
  if (name == "ed-prev-history" || name == "ed-next-history") {
    return history_move_passes(editor, name == "ed-prev-history");
  }
  return true;
}

// The character a key that sends no escape sequence gives libedit; false for one that does
// nothing. Tab is the blank that it is between the numbers on a pipe: libedit would take it
// for a completion, and with nothing to complete drop it. Ctrl+Space (also Ctrl+@ and Ctrl+2)
// sends NUL, which does nothing. The bytes of the key are one whole character of the locale's
// codeset, or no character at all.
bool character_of(const KeyPress& key, wchar_t& character) {
  const std::string_view bytes = kept_bytes(key);
  if (bytes == "\t") {
    character = L' ';
    return true;
  }
  if (bytes.front() == '\0') {
    return false;
  }
  std::mbstate_t decoding{};
  const std::size_t decoded = std::mbrtowc(&character, bytes.data(), bytes.size(), &decoding);
  return decoded == bytes.size();
}

// libedit's reading of a character: 1 with the character, 0 at the end of the keys, -1 on an
// error. Each key is read whole, by the grammar every reader of keys shares (key_press.h): a
// sequence bound here is handed to libedit a byte a call; any other (Insert, F9, a mouse report,
// the markers of a paste, Alt with a letter that is no word key) is dropped whole.
int read_character(EditLine* line, wchar_t* character) {
  Editor& editor = editor_of(line);
  ThisLine& state = editor.this_line;
  for (;;) {
    if (state.handed < state.bound.size) {
      *character = state.bound.bytes[state.handed++];
      return 1;
    }
    draw_marks_again_if_changed(line);
    const KeyPress key = read_key(KeyBytes{editor}, MB_CUR_MAX > 1);
    if (key.left_over != -1) {
      editor.typed_ahead.put_back(key.left_over);
    }
    if (key.size == 0) {
      state.keys_ended = state.last_read == KeyByteRead::ended;
      *character = L'\0';
      return state.keys_ended ? 0 : -1;
    }
    if (key.bytes[0] == escape_byte) {
      const char* function = bound_function(key);
      if (function != nullptr && passes(editor, function)) {
        state.bound = key;
        state.handed = 0;
      }
      continue;
    }
    if (character_of(key, *character)) {
      if ((*character == history_up_key || *character == history_down_key) &&
          !history_move_passes(editor, *character == history_up_key)) {
        continue;
      }
      editor.zero_width_typed = editor.zero_width_typed || wcwidth(*character) == 0;
      return 1;
    }
  }
}

// Between lines the terminal has its settings already: the editor gives them back as each line
// ends, and the guard before a signal ends or stops the program. Ending libedit in edit mode
// would set them once more, discarding the keys typed ahead for the shell, and would stop a
// program that is in the background by then.
Editor::~Editor() {
  if (line == nullptr) {
    return;
  }
  el_set(line, EL_EDITMODE, 0);
  el_end(line);
  std::fclose(output);
  if (history != nullptr) {
    history_end(history);
  }
}

// libedit reads the keys, and measures what it draws, in the codeset of LC_CTYPE. Under a locale
// whose codeset is not UTF-8 while the screen is (C, POSIX, Latin-1), it would drop or garble a
// Cyrillic letter typed; it gets UTF-8 then. Nothing else depends on LC_CTYPE by now: the
// screen's conversion is chosen, and the readings take bytes.
void read_keys_as_the_screen_sends_them(const Cp1251Conversion& screen) {
  if (screen.keys_in_utf8 && std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

// tmux, VTE (GNOME Terminal and its kin), konsole and kitty name themselves in the environment of
// what runs in them, and each wraps its lines again at a resize.
Resizing resizing_named_in_the_environment() {
  for (const char* name : {"TMUX", "VTE_VERSION", "KONSOLE_VERSION", "KITTY_WINDOW_ID"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      return Resizing::wraps_again;
    }
  }
  return Resizing::unknown;
}

// The settings that libedit's own mode would change, and the user's of them (when `flag` is set
// in `field`) for it to keep.
struct KeptSetting {
  const char* name;
  tcflag_t termios::*field;
  tcflag_t flag;
};

constexpr KeptSetting kept_settings[] = {
    {"isig", &termios::c_lflag, ISIG},     {"inlcr", &termios::c_iflag, INLCR},
    {"icrnl", &termios::c_iflag, ICRNL},   {"igncr", &termios::c_iflag, IGNCR},
    {"opost", &termios::c_oflag, OPOST},   {"onlcr", &termios::c_oflag, ONLCR},
    {"onlret", &termios::c_oflag, ONLRET}, {"noflsh", &termios::c_lflag, NOFLSH},
    {"echok", &termios::c_lflag, ECHOK},   {"echonl", &termios::c_lflag, ECHONL},
    {"flusho", &termios::c_lflag, FLUSHO},
};

// libedit's own mode keeps the user's settings but for the single keys, as the editor's does
// (Ctrl+C a signal or a key as the user chose, a line feed the user's): mostly the two are then
// the same, and the editor's need not be set over libedit's as each line begins.
void edit_in_the_users_settings(Editor& editor, const termios& settings) {
  std::string words[std::size(kept_settings)];
  const char* arguments[std::size(kept_settings) + 2] = {"setty", "-d"};
  for (std::size_t i = 0; i < std::size(kept_settings); ++i) {
    const KeptSetting& kept = kept_settings[i];
    words[i] = ((settings.*kept.field & kept.flag) != 0 ? "+" : "-") + std::string(kept.name);
    arguments[i + 2] = words[i].c_str();
  }
  el_parse(editor.line, static_cast<int>(std::size(arguments)), arguments);
}

bool set_up_editor(Editor& editor, const Cp1251Conversion& screen, const termios* before) {
  if (editor.line != nullptr) {
    return true;
  }
  read_keys_as_the_screen_sends_them(screen);
  editor.output = gathered_output(editor.drawing);
  if (editor.output == nullptr) {
    return false;
  }
  // Set up on standard output, which it takes to be the terminal, and drawing where the editor
  // gathers it: libedit asks nothing more of the stream it draws on.
  editor.line = el_init("quadratic", stdin, stdout, stderr);
  if (editor.line == nullptr) {
    std::fclose(editor.output);
    editor.output = nullptr;
    return false;
  }
  el_set(editor.line, EL_SETFP, 1, editor.output);
  el_set(editor.line, EL_CLIENTDATA, &editor);
  editor.resizing = resizing_named_in_the_environment();
  el_set(editor.line, EL_EDITOR, "emacs");
  el_wset(editor.line, EL_GETCFN, read_character);
  el_set(editor.line, EL_PROMPT, current_prompt);
  if (before != nullptr) {
    edit_in_the_users_settings(editor, *before);
  }
  // Given wide, libedit keeps the name and the help as they are; given narrow, it keeps copies
  // that it never frees.
  el_wset(editor.line, EL_ADDFN, L"delete-or-end-input", L"Delete a character or end the input",
          delete_or_end_input);
  for (const Binding& binding : control_keys) {
    el_set(editor.line, EL_BIND, binding.keys, binding.function, nullptr);
  }
  for (const Binding& binding : bound_sequences) {
    el_set(editor.line, EL_BIND, binding.keys, binding.function, nullptr);
  }
  editor.history = history_init();
  if (editor.history != nullptr) {
    HistEvent event;
    history(editor.history, &event, H_SETSIZE, history_size);
    history(editor.history, &event, H_SETUNIQUE, 1);
    el_set(editor.line, EL_HIST, history, editor.history);
  }
  return true;
}

// Puts `cp1251` in the screen's codeset into the prompt; false when it does not fit, or when
// the locale's codeset, in which libedit reads the prompt to measure it, cannot read it (UTF-8
// under the C locale).
bool prepare_prompt(Editor& editor, const Cp1251Conversion& screen, std::string_view cp1251) {
  char* const prompt = editor.prompt;
  constexpr std::size_t capacity = sizeof editor.prompt;
  std::size_t size = 0;
  if (!screen_converts(screen)) {
    if (cp1251.size() >= capacity) {
      return false;
    }
    std::memcpy(prompt, cp1251.data(), cp1251.size());
    size = cp1251.size();
  } else {
    size = convert_for_screen(screen, cp1251, prompt, capacity - 1);
    if (!cp1251.empty()) {
      return false;
    }
  }
  prompt[size] = '\0';
  wchar_t wide[capacity];
  const std::size_t characters = std::mbstowcs(wide, prompt, capacity);
  if (characters == static_cast<std::size_t>(-1)) {
    return false;
  }
  editor.prompt_columns = 0;
  for (std::size_t i = 0; i < characters; ++i) {
    editor.prompt_columns += columns_of(wide[i]);
  }
  return true;
}

// A line with more than blanks on it goes into the history, without its line end.
void remember(Editor& editor, std::string_view line) {
  if (editor.history == nullptr) {
    return;
  }
  if (!line.empty() && line.back() == '\n') {
    line.remove_suffix(1);
  }
  if (line.find_first_not_of(" \t") == std::string_view::npos) {
    return;
  }
  const std::string entry(line);
  HistEvent event;
  history(editor.history, &event, H_ENTER, entry.c_str());
}

// Returns the line edited at the keyboard; 0 bytes at the end of the input, nullptr on an error.
const char* edited_line(Editor& editor, int& count) {
  const char* line = el_gets(editor.line, &count);
  if (line == nullptr && editor.this_line.keys_ended) {
    count = 0;
  }
  return line;
}

bool settings_are(const termios& settings) {
  termios now;
  return tcgetattr(STDIN_FILENO, &now) == 0 && same_settings(now, settings);
}

// libedit gives the terminal its own idea of a cooked mode as a line ends, which is mostly the
// settings from before the line: then they need not be set once more. A line that could not be
// read may have ended before libedit set any mode: the terminal itself tells then.
void note_settings_if_given_back(Editor& editor, const termios& before, bool line_read) {
  std::optional<bool>& ending_gives_back = editor.libedit_modes.ending_gives_back;
  if (!line_read) {
    if (settings_are(before)) {
      note_settings_given_back();
    }
    return;
  }
  if (!ending_gives_back) {
    ending_gives_back = settings_are(before);
  }
  if (*ending_gives_back) {
    note_settings_given_back();
  }
}

// libedit's modes as found for other settings, or before libedit found the terminal outside the
// editor's mode as a line began, no longer tell.
void forget_libedit_modes_unless_for(Editor& editor, const termios& before) {
  if (!in_own_mode() || !same_settings(editor.libedit_modes.before, before)) {
    editor.libedit_modes = {};
    editor.libedit_modes.before = before;
  }
}

// The edited line, with the terminal guarded while it is in the editor's mode. Whatever libedit
// sets as the line ends, the terminal gets back `before`, every field and control character of
// it; without settings known there is nothing to guard.
const char* guarded_line(Editor& editor, const termios* before, int& count) {
  if (before != nullptr) {
    // Until libedit waits for a key, Ctrl+Z and continues are held back. The terminal takes
    // single keys before libedit draws the prompt: a Ctrl+D typed once the prompt shows is then
    // the key it is, where in the terminal's own line it would be an end of file, which the
    // change of mode would turn into a NUL.
    GuardedMode mode{};
    mode.before = *before;
    mode.own = single_key_settings(*before);
    editor.mask_while_waiting = start_guard(mode);
    editor.this_line.guarded = true;
    forget_libedit_modes_unless_for(editor, *before);
  } else {
    const sigset_t drawing_again = signals_that_draw_again();
    sigprocmask(SIG_BLOCK, &drawing_again, &editor.mask_while_waiting);
  }
  const char* line = edited_line(editor, count);
  const int saved_errno = errno;
  show_drawing(editor);
  if (before != nullptr) {
    note_settings_if_given_back(editor, *before, line != nullptr);
    end_guard(editor.mask_while_waiting);
    editor.typed_ahead.note_keys_left_for_line_mode();
  } else {
    sigprocmask(SIG_SETMASK, &editor.mask_while_waiting, nullptr);
  }
  errno = saved_errno;
  return line;
}

}  // namespace

long read_edited_line(const Cp1251Conversion& screen, std::string_view prompt_cp1251,
                      const char*& line) {
  // Read before libedit is set up, which puts the terminal in its idea of a cooked mode.
  termios before;
  const bool settings_known = tcgetattr(STDIN_FILENO, &before) == 0;
  // The one editor of the process, ended with it.
  static Editor editor;
  editor.this_line = {};
  if (settings_known) {
    editor.typed_ahead.take_line_mode_typed_ahead(before);
  }
  if (!set_up_editor(editor, screen, settings_known ? &before : nullptr)) {
    if (settings_known) {
      tcsetattr(STDIN_FILENO, TCSADRAIN, &before);
    }
    return no_line_editor;
  }
  if (!prepare_prompt(editor, screen, prompt_cp1251)) {
    // libedit shows no prompt, and the line starts after what is written here.
    editor.prompt[0] = '\0';
    editor.prompt_columns = 0;
    if (!write_to_screen(screen, prompt_cp1251)) {
      return read_failed;
    }
  }
  int count = 0;
  line = guarded_line(editor, settings_known ? &before : nullptr, count);
  if (line == nullptr) {
    if (count == 0) {
      return 0;
    }
    return errno == EIO ? read_io_error : read_failed;
  }
  remember(editor, {line, static_cast<std::size_t>(count)});
  return count;
}

}  // namespace console::platform
