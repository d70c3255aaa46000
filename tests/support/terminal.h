// Runs a program on a pseudo-terminal, as a person's shell starts it: the terminal is its
// controlling terminal, so Ctrl+C typed there sends SIGINT. The test types keys on the other
// side and reads what arrives on the screen.
#pragma once

#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>

#include "process.h"

namespace testing_support {

// The two sides of a pseudo-terminal.
struct PseudoTerminal {
  int master = -1;  // the keyboard and the screen
  int slave = -1;   // the program's terminal
};

class Terminal {
 public:
  // Starts `program` with `environment` added to the test's own, on a new terminal with
  // `settings`.
  Terminal(const std::string& program, const Environment& environment, const termios& settings);
  // Starts the launch on a new terminal with `settings`; its streams are the terminal but for
  // those the launch sends elsewhere.
  Terminal(const Launch& launch, const termios& settings);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Sends bytes as if typed on the keyboard. A program that takes no more keys within the
  // deadline is killed, and the test fails.
  void type(std::string_view keys);

  // Reads until `text` has arrived after everything matched so far, and moves past it; false
  // when the deadline passes or the program ends first.
  bool wait_for(std::string_view text);

  // True when nothing arrives for `period`.
  bool stays_quiet(std::chrono::milliseconds period);

  // The terminal's settings as the program sees them now.
  termios settings() const;

  // Waits until the settings meet `condition`; false when the deadline passes first.
  template <class Condition>
  bool wait_for_settings(Condition condition) {
    return wait_until([&] { return condition(settings()); });
  }

  // Waits until what arrived after the last text matched meets `condition`, matching nothing;
  // false when the deadline passes first.
  template <class Condition>
  bool wait_for_unmatched(Condition condition) {
    return wait_until([&] { return condition(unmatched()); });
  }

  void send_signal(int signal);

  // The process started on the terminal: the program, or the shell that runs it.
  [[nodiscard]] pid_t pid() const { return child_.pid(); }

  // Gives the terminal a new size, as a terminal window that is resized does: the kernel sends
  // SIGWINCH to the terminal's foreground process group.
  void resize(unsigned short rows, unsigned short columns);

  // Closes the terminal's other side, as a terminal window that is closed does.
  void hang_up();

  // Waits for the program to end, reading what it still writes. A program still running at the
  // deadline is killed, and the test fails with the end of what arrived.
  Outcome wait_for_exit();

  bool program_ended() const { return child_.outcome().ended; }

  // Everything that has arrived, and what arrived after the last text matched.
  const std::string& screen() const { return arrived_; }
  std::string unmatched() const { return arrived_.substr(matched_); }

 private:
  template <class Condition>
  bool wait_until(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + arrival_deadline;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline ||
          !read_arrivals(std::chrono::milliseconds(10))) {
        return false;
      }
    }
    return true;
  }

  // Reads what arrives within `period`; false when the program has ended and nothing is left.
  bool read_arrivals(std::chrono::milliseconds period);
  [[noreturn]] void fail_at_exit_deadline(const std::string& what);

  // The slave side is held open here too, so the settings can still be read after the program
  // has ended.
  PseudoTerminal terminal_;
  Child child_;
  std::string arrived_;
  std::size_t matched_ = 0;
};

// The settings a terminal starts with: those of a fresh pseudo-terminal, the way a person's
// terminal emulator sets them up.
termios fresh_terminal_settings();

// Every field of the settings, for comparisons that show what differs.
std::string describe(const termios& settings);

}  // namespace testing_support
