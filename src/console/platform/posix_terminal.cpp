// What the terminal on standard output can do, as the terminfo entry that TERM names tells: how
// it is erased, and whether its cursor can move, which the line editor needs. The entry is looked
// up once, at the first question: TERM and the entry stay the same while the program runs.
//
// term.h defines a macro for each capability (lines, columns, clear_screen, ...), so it is
// included here alone.
#include <term.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "platform.h"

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
};

Capabilities capabilities;

// The entry's string capability `name`, or nullptr when it has none: tigetstr answers
// (char*)-1 for a name that is no string capability.
const char* string_capability(const char* name) {
  const char* value = tigetstr(name);
  return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

int add_to_erase(int byte) {
  capabilities.erase.push_back(static_cast<char>(byte));
  return byte;
}

void look_up_capabilities() {
  // 1 when the entry was found and loaded.
  int found = 0;
  setupterm(nullptr, STDOUT_FILENO, &found);
  if (found != 1) {
    capabilities.erase.append(ansi_erase);
    return;
  }
  if (const char* clear = string_capability("clear")) {
    tputs(clear, 1, add_to_erase);
    if (const char* scrollback = string_capability("E3")) {
      tputs(scrollback, 1, add_to_erase);
    }
  } else {
    capabilities.erase.append(no_erase);
  }
  capabilities.cursor_moves =
      string_capability("cup") != nullptr ||
      (string_capability("cub1") != nullptr && string_capability("cuf1") != nullptr);
  // Everything needed is copied out; the line editor loads the entry for itself.
  del_curterm(cur_term);
}

const Capabilities& terminal_capabilities() {
  if (!capabilities.looked_up) {
    look_up_capabilities();
    capabilities.looked_up = true;
  }
  return capabilities;
}

}  // namespace

bool line_editor_serves() { return terminal_capabilities().cursor_moves; }

bool erase_screen() {
  const std::string& erase = terminal_capabilities().erase;
  return write_all(erase.data(), erase.size());
}

}  // namespace console::platform
