// What the terminal on standard output can do, as the terminfo entry that TERM names tells: how
// it is erased, whether its cursor can move, which the line editor needs, and how the editor
// clears the rows of a line it draws again. The entry is looked
// up once, at the first question: TERM and the entry stay the same while the program runs.
//
// term.h defines a macro for each capability (lines, columns, clear_screen, ...), so it is
// included here alone.
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform.h"
#include "posix_terminal.h"

namespace console::platform {

namespace {

// For a terminal of no known kind (TERM unset, or naming no entry there is): the ANSI sequence
// nearly every terminal emulator takes. Home the cursor, clear the screen and its scrollback.
constexpr std::string_view ansi_erase = "\x1b[H\x1b[2J\x1b[3J";

// A terminal whose entry has no way to clear it (TERM=dumb) shows an escape sequence as
// garbage; an empty line parts the screens instead.
constexpr std::string_view no_erase = "\n";

struct Capabilities {
  bool looked_up = false;
  // The bytes that erase the screen: the entry's clear, then its E3 for the scrollback where it
  // has one, with the padding made out.
  std::string erase;
  bool cursor_moves = false;
  // The bytes that move the cursor up a row, to the start of its row, and clear from there to
  // the end of the screen; empty where the kind has none.
  std::string up;
  std::string start_of_row;
  std::string clear_below;
};

// The entry's string capability `name`, or nullptr when it has none: tigetstr answers
// (char*)-1 for a name that is no string capability.
const char* string_capability(const char* name) {
  const char* value = tigetstr(name);
  return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

// What tputs writes goes to the end of this string. tputs hands its output function a byte and
// nothing else, so the string it is for is reached from here, for the one call under way.
std::string* capability_copy = nullptr;

int add_to_copy(int byte) {
  capability_copy->push_back(static_cast<char>(byte));
  return byte;
}

// Copies the capability `name`, with its padding made out, to the end of `copy`.
void copy_capability(const char* name, std::string& copy) {
  if (const char* value = string_capability(name)) {
    capability_copy = &copy;
    tputs(value, 1, add_to_copy);
  }
}

void look_up_capabilities(Capabilities& capabilities) {
  // 1 when the entry was found and loaded.
  int found = 0;
  setupterm(nullptr, STDOUT_FILENO, &found);
  if (found != 1) {
    capabilities.erase.append(ansi_erase);
    return;
  }
  if (string_capability("clear") != nullptr) {
    copy_capability("clear", capabilities.erase);
    copy_capability("E3", capabilities.erase);
  } else {
    capabilities.erase.append(no_erase);
  }
  capabilities.cursor_moves =
      string_capability("cup") != nullptr ||
      (string_capability("cub1") != nullptr && string_capability("cuf1") != nullptr);
  copy_capability("cuu1", capabilities.up);
  copy_capability("cr", capabilities.start_of_row);
  copy_capability("ed", capabilities.clear_below);
  // Everything needed is copied out; the line editor loads the entry for itself.
  del_curterm(cur_term);
}

const Capabilities& terminal_capabilities() {
  static Capabilities capabilities;
  if (!capabilities.looked_up) {
    look_up_capabilities(capabilities);
    capabilities.looked_up = true;
  }
  return capabilities;
}

}  // namespace

bool line_editor_serves() { return terminal_capabilities().cursor_moves; }

std::string rows_up(int rows) {
  const Capabilities& known = terminal_capabilities();
  std::string moves;
  for (int row = 0; row < rows; ++row) {
    moves += known.up;
  }
  return moves + known.start_of_row;
}

std::string rows_up_cleared(int rows) {
  return rows_up(rows) + terminal_capabilities().clear_below;
}

int columns_now() {
  winsize size{};
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

bool erase_screen() {
  const std::string& erase = terminal_capabilities().erase;
  return write_all(erase.data(), erase.size());
}

}  // namespace console::platform
