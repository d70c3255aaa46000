// The line editor of the readings on a POSIX terminal: libedit in its emacs mode, with the lines
// typed earlier in this run to go back to. It is set up at the first edited reading and ended
// with the process, which gives the terminal its settings back. Nothing is read from or written
// to a file: no ~/.editrc, no history file; the program keeps nothing past the process.
//
// While it waits for a line the program's own guard (posix_terminal_guard.h) keeps the terminal
// safe from signals, rather than libedit's, which passes each signal on to the whole process
// group and so ends or stops the shell that started the program too. A signal that ends the
// program first gives the terminal back, Ctrl+Z gives the shell its settings while the program is
// stopped, and after fg or a resize the reading itself draws the prompt and the half-typed line
// again, outside any handler.
#include <histedit.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

#include "platform.h"
#include "posix_screen.h"
#include "posix_terminal_guard.h"

namespace console::platform {

namespace {

// Enough lines to go back to; the history's memory stays bounded however long the program runs.
constexpr int history_size = 100;

// The keys that libedit's emacs mode and the terminal's entry do not already bind as a shell's
// line editor does: Ctrl+D as below, Ctrl+W and Ctrl+U erase back to the start of the word and
// of the line, and Home and End also in the form PuTTY, screen and the Linux console send them.
constexpr const char* key_bindings[][2] = {
    {"^D", "delete-or-end-input"}, {"^W", "ed-delete-prev-word"}, {"^U", "vi-kill-line-prev"},
    {"^[[1~", "ed-move-to-beg"},   {"^[[4~", "ed-move-to-end"},
};

struct Editor {
  EditLine* line = nullptr;
  History* history = nullptr;
};

Editor editor;

// What is left of a line longer than the reading's buffer, still in libedit's buffer, which
// stays as it is until the next line is read.
std::string_view rest_of_line;

// The prompt in the screen's codeset, which libedit asks for at every drawing of the line.
char prompt[4096];

char* current_prompt(EditLine* /*line*/) { return prompt; }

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

// The signal mask of the wait for a key, which lets through the signals after which the line
// is drawn again (Ctrl+Z, a continue, a resize). Outside that wait, while libedit draws, they are
// blocked, so that they break only the wait and the drawing is done here, never in a handler.
sigset_t mask_while_waiting;

// Whether the terminal's settings in libedit's mode are known to the guard yet, this reading.
bool editing_settings_known = false;

// Whether the keys have ended (a terminal that hung up), as against failed.
bool keys_ended = false;

// The decoding of the keys' bytes into characters of the locale's codeset, across bytes.
std::mbstate_t decoding;

sigset_t signals_that_draw_again() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTSTP);
  sigaddset(&signals, SIGCONT);
  sigaddset(&signals, SIGWINCH);
  return signals;
}

// After a continue or a resize: the size as the terminal has it now (it may have changed while
// the program was stopped), and the prompt and the line drawn again. After fg the cursor is at
// the start of a line of its own; after a resize it is still on the line drawn, which is drawn
// again over itself from its start.
void draw_again_if_asked(EditLine* line) {
  const bool continued = take_continue();
  const bool resized = take_resize();
  if (!continued && !resized) {
    return;
  }
  el_resize(line);
  if (resized) {
    std::fputs("\r", stdout);
  }
  el_set(line, EL_REFRESH);
}

// libedit has the terminal in its mode by the time it waits for the first key; the guard puts
// the terminal back in that mode after a continue.
void tell_the_guard_the_editing_settings() {
  termios editing;
  if (!editing_settings_known && tcgetattr(STDIN_FILENO, &editing) == 0) {
    change_own_settings(editing);
  }
  editing_settings_known = true;
}

// Reads one byte and no more: the keys typed after the line stay in the terminal for the pause.
// It waits for the byte itself, so a terminal another program left non-blocking waits as well.
// Returns 1, 0 at the end of the keys, -1 on an error.
int read_key_byte(EditLine* line, char& byte) {
  tell_the_guard_the_editing_settings();
  for (;;) {
    draw_again_if_asked(line);
    pollfd watched = {STDIN_FILENO, POLLIN, 0};
    if (ppoll(&watched, 1, nullptr, &mask_while_waiting) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return -1;
    }
    const ssize_t count = ::read(STDIN_FILENO, &byte, 1);
    if (count >= 0) {
      return static_cast<int>(count);
    }
    if (errno != EINTR && errno != EAGAIN) {
      return -1;
    }
  }
}

// The next character of the bytes, or -2 while it is incomplete. A byte that cannot go on the
// character begun starts a new one; one that is no character of the codeset is dropped.
std::size_t decode(char byte, wchar_t& character) {
  constexpr auto invalid = static_cast<std::size_t>(-1);
  const bool begun = std::mbsinit(&decoding) == 0;
  std::size_t decoded = std::mbrtowc(&character, &byte, 1, &decoding);
  if (decoded == invalid && begun) {
    decoding = {};
    decoded = std::mbrtowc(&character, &byte, 1, &decoding);
  }
  if (decoded == invalid) {
    decoding = {};
  }
  return decoded;
}

// libedit's reading of a character: 1 with the character, 0 at the end of the keys, -1 on an
// error.
int read_character(EditLine* line, wchar_t* character) {
  for (;;) {
    char byte = 0;
    const int got = read_key_byte(line, byte);
    if (got != 1) {
      keys_ended = got == 0;
      *character = L'\0';
      return got;
    }
    const std::size_t decoded = decode(byte, *character);
    if (decoded != static_cast<std::size_t>(-1) && decoded != static_cast<std::size_t>(-2)) {
      return 1;
    }
  }
}

// Between lines the terminal has its settings already: libedit gives them back as each line
// ends, and the guard before a signal ends or stops the program. Ending it in edit mode would set
// them once more, discarding the keys typed ahead for the shell, and would stop a program that is
// in the background by then.
void end_editor() {
  el_set(editor.line, EL_EDITMODE, 0);
  el_end(editor.line);
  if (editor.history != nullptr) {
    history_end(editor.history);
  }
}

// libedit reads the keys, and measures what it draws, in the codeset of LC_CTYPE. Under a locale
// whose codeset is not UTF-8 while the screen is (C, POSIX, Latin-1), it would drop or garble a
// Cyrillic letter typed; it gets UTF-8 then. Nothing else depends on LC_CTYPE by now: the
// screen's conversion is chosen, and the readings take bytes.
void read_keys_as_the_screen_sends_them(const Screen& screen) {
  if (screen.keys_in_utf8 && std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

bool set_up_editor(const Screen& screen) {
  if (editor.line != nullptr) {
    return true;
  }
  read_keys_as_the_screen_sends_them(screen);
  editor.line = el_init("quadratic", stdin, stdout, stderr);
  if (editor.line == nullptr) {
    return false;
  }
  std::atexit(end_editor);
  el_set(editor.line, EL_EDITOR, "emacs");
  el_wset(editor.line, EL_GETCFN, read_character);
  el_set(editor.line, EL_PROMPT, current_prompt);
  // Given wide, libedit keeps the name and the help as they are; given narrow, it keeps copies
  // that it never frees.
  el_wset(editor.line, EL_ADDFN, L"delete-or-end-input", L"Delete a character or end the input",
          delete_or_end_input);
  for (const auto& binding : key_bindings) {
    el_set(editor.line, EL_BIND, binding[0], binding[1], nullptr);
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
bool prepare_prompt(const Screen& screen, std::string_view cp1251) {
  std::size_t size = 0;
  if (!screen_converts(screen)) {
    if (cp1251.size() >= sizeof prompt) {
      return false;
    }
    std::memcpy(prompt, cp1251.data(), cp1251.size());
    size = cp1251.size();
  } else {
    size = convert_for_screen(screen, cp1251, prompt, sizeof prompt - 1);
    if (!cp1251.empty()) {
      return false;
    }
  }
  prompt[size] = '\0';
  return std::mbstowcs(nullptr, prompt, 0) != static_cast<std::size_t>(-1);
}

// A line with more than blanks on it goes into the history, without its line end.
void remember(std::string_view line) {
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
const char* edited_line(int& count) {
  keys_ended = false;
  decoding = {};
  const char* line = el_gets(editor.line, &count);
  if (line == nullptr && keys_ended) {
    count = 0;
  }
  return line;
}

// The edited line, with the terminal guarded while libedit has it in its mode.
const char* guarded_line(int& count) {
  const sigset_t drawing_again = signals_that_draw_again();
  sigprocmask(SIG_BLOCK, &drawing_again, &mask_while_waiting);
  GuardedMode mode{};
  const bool guarded = tcgetattr(STDIN_FILENO, &mode.before) == 0;
  ActionsBeforeGuard found{};
  if (guarded) {
    // Until libedit waits for a key, Ctrl+Z and continues are held back; the settings to give
    // back are those of now, as libedit's own are.
    mode.own = mode.before;
    mode.entered_elsewhere = true;
    mode.notes_resizes = true;
    editing_settings_known = false;
    start_guard(mode, found);
  }
  const char* line = edited_line(count);
  const int saved_errno = errno;
  if (guarded) {
    // libedit has given the terminal its settings back as the line ended.
    end_guard(found, false);
  }
  sigprocmask(SIG_SETMASK, &mask_while_waiting, nullptr);
  errno = saved_errno;
  return line;
}

long take_rest_of_line(char* buffer, std::size_t size) {
  const std::size_t count = std::min(size, rest_of_line.size());
  std::memcpy(buffer, rest_of_line.data(), count);
  rest_of_line.remove_prefix(count);
  return static_cast<long>(count);
}

}  // namespace

long read_edited_line(const Screen& screen, std::string_view prompt_cp1251, char* buffer,
                      std::size_t size) {
  if (!rest_of_line.empty() || !set_up_editor(screen)) {
    // No editing here: the prompt is written as any text is, and the rest of a long line, or
    // the terminal's own line, is read after it.
    if (!write_to_screen(screen, prompt_cp1251)) {
      return -1;
    }
    return rest_of_line.empty() ? read_some(buffer, size) : take_rest_of_line(buffer, size);
  }
  if (!prepare_prompt(screen, prompt_cp1251)) {
    // libedit shows no prompt, and the line starts after what is written here.
    prompt[0] = '\0';
    if (!write_to_screen(screen, prompt_cp1251)) {
      return -1;
    }
  }
  int count = 0;
  const char* line = guarded_line(count);
  if (line == nullptr) {
    if (count == 0) {
      return 0;
    }
    return errno == EIO ? read_io_error : -1;
  }
  rest_of_line = {line, static_cast<std::size_t>(count)};
  remember(rest_of_line);
  return take_rest_of_line(buffer, size);
}

}  // namespace console::platform
