// The console operations that depend on the system, for Linux and other POSIX systems. There is
// no command processor to pause or clear here: the program waits for a key and clears the
// terminal itself, and a pipe or file gets the same bytes a redirected Windows console gets.
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "console.h"
#include "stream.h"

namespace console {

namespace {

bool output_is_terminal() {
  static const bool terminal = isatty(STDOUT_FILENO) == 1;
  return terminal;
}

bool input_is_terminal() {
  static const bool terminal = isatty(STDIN_FILENO) == 1;
  return terminal;
}

// Set when standard output is a terminal whose codeset is not Windows-1251 (UTF-8 in most
// terminals), so that a person reads Russian rather than stray bytes. Pipes and files always get
// the Windows-1251 bytes.
iconv_t to_terminal_codeset = reinterpret_cast<iconv_t>(-1);

void choose_terminal_codeset() {
  if (!output_is_terminal()) {
    return;
  }
  const char* codeset = nl_langinfo(CODESET);
  if (std::strcmp(codeset, "CP1251") != 0) {
    to_terminal_codeset = iconv_open(codeset, "CP1251");
  }
}

// The program's texts are a line long at most; this leaves room for four bytes a character.
constexpr std::size_t converted_text_capacity = 4096;

// Converts a text for the terminal; a text the codeset cannot show (as the C locale's ASCII
// cannot show Cyrillic) goes out unchanged.
void append_for_terminal(std::string_view cp1251) {
  char converted[converted_text_capacity];
  char* in = const_cast<char*>(cp1251.data());
  std::size_t in_left = cp1251.size();
  char* out = converted;
  std::size_t out_left = sizeof converted;
  iconv(to_terminal_codeset, nullptr, nullptr, nullptr, nullptr);
  if (iconv(to_terminal_codeset, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
    detail::append(cp1251);
    return;
  }
  detail::append({converted, static_cast<std::size_t>(out - converted)});
}

// The terminal's settings while the pause waits for a key, kept where a signal handler can
// bring them back.
termios settings_before_pause;

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t ending_signal_count = sizeof ending_signals / sizeof ending_signals[0];

extern "C" void restore_terminal_and_end(int signal) {
  tcsetattr(STDIN_FILENO, TCSANOW, &settings_before_pause);
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal, &default_action, nullptr);
  // Delivered once the handler returns, now with the default action: the program ends as the
  // signal would have ended it.
  raise(signal);
}

void guard_terminal_against_signals(struct sigaction (&previous)[ending_signal_count]) {
  struct sigaction guard = {};
  guard.sa_handler = restore_terminal_and_end;
  sigemptyset(&guard.sa_mask);
  for (std::size_t i = 0; i < ending_signal_count; ++i) {
    sigaction(ending_signals[i], nullptr, &previous[i]);
    // A signal the program was started ignoring (as under nohup) stays ignored.
    if (previous[i].sa_handler != SIG_IGN) {
      sigaction(ending_signals[i], &guard, nullptr);
    }
  }
}

void restore_signal_actions(const struct sigaction (&previous)[ending_signal_count]) {
  for (std::size_t i = 0; i < ending_signal_count; ++i) {
    sigaction(ending_signals[i], &previous[i], nullptr);
  }
}

// Whether the bytes so far are only the start of what one key sends: an escape sequence (arrows,
// function keys) or a UTF-8 character (a Cyrillic letter).
bool key_incomplete(const unsigned char* key, std::size_t count) {
  if (key[0] == 0x1B) {
    if (count == 1) {
      return true;
    }
    if (key[1] == '[') {
      for (std::size_t i = 2; i < count; ++i) {
        if (key[i] >= 0x40 && key[i] <= 0x7E) {
          return false;
        }
      }
      return true;
    }
    return key[1] == 'O' && count < 3;
  }
  const std::size_t length = key[0] >= 0xF0 ? 4 : key[0] >= 0xE0 ? 3 : key[0] >= 0xC0 ? 2 : 1;
  return count < length;
}

// The rest of a key's bytes follow at once; a lone Esc key is over after this long.
constexpr int rest_of_key_milliseconds = 100;

bool more_bytes_arrive() {
  pollfd watched = {STDIN_FILENO, POLLIN, 0};
  return poll(&watched, 1, rest_of_key_milliseconds) == 1;
}

std::size_t read_key_bytes(unsigned char* key, std::size_t capacity) {
  return platform::read_some(reinterpret_cast<char*>(key), capacity);
}

void consume_one_key() {
  unsigned char key[64];
  std::size_t count = read_key_bytes(key, sizeof key);
  while (count > 0 && count < sizeof key && key_incomplete(key, count) && more_bytes_arrive()) {
    const std::size_t more = read_key_bytes(key + count, sizeof key - count);
    if (more == 0) {
      return;
    }
    count += more;
  }
}

// One key press, with no echo and no Enter; the terminal's settings come back afterwards, and
// also when a signal ends the program during the wait.
void wait_for_key() {
  if (tcgetattr(STDIN_FILENO, &settings_before_pause) != 0) {
    return;
  }
  struct sigaction previous[ending_signal_count];
  guard_terminal_against_signals(previous);
  termios single_key = settings_before_pause;
  single_key.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  single_key.c_cc[VMIN] = 1;
  single_key.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &single_key) == 0) {
    // The prompt shows only once typing is no longer echoed, so a key pressed the moment it
    // appears stays off the screen.
    detail::flush();
    consume_one_key();
    tcsetattr(STDIN_FILENO, TCSANOW, &settings_before_pause);
  }
  restore_signal_actions(previous);
}

}  // namespace

void locale_step() {
  std::setlocale(LC_ALL, "");
  // The environment, and so the locale it names, is the same at every later locale step.
  static const bool codeset_chosen = (choose_terminal_codeset(), true);
  static_cast<void>(codeset_chosen);
}

void write_text(std::string_view cp1251) {
  if (to_terminal_codeset == reinterpret_cast<iconv_t>(-1)) {
    detail::append(cp1251);
  } else {
    append_for_terminal(cp1251);
  }
}

void pause_step() {
  if (!input_is_terminal()) {
    detail::pause_without_key();
    return;
  }
  write_text(detail::pause_prompt());
  wait_for_key();
  line_end();
}

void clear_step() {
  // Home the cursor, clear the screen and its scrollback. In a transcript a form feed marks the
  // place, as the Windows command processor leaves one in redirected output.
  detail::append(output_is_terminal() ? "\x1b[H\x1b[2J\x1b[3J" : "\f");
}

void wait(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

namespace platform {

bool write_all(const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::size_t read_some(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(STDIN_FILENO, buffer, size);
    if (count >= 0 || errno != EINTR) {
      // A read error (a terminal that hung up) ends the input like Ctrl+D does.
      return count > 0 ? static_cast<std::size_t>(count) : 0;
    }
  }
}

void end_program(int status) { std::exit(status); }

}  // namespace platform

}  // namespace console
