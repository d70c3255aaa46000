// Runs a program on a pseudo-terminal, as a person's shell starts it: the terminal is its
// controlling terminal, so Ctrl+C typed there sends SIGINT. The test types keys on the other
// side and reads what arrives on the screen.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "process.h"

namespace testing_support {

// Bounds for waiting on the program; far beyond what it needs even on a slow, busy machine.
inline constexpr std::chrono::milliseconds arrival_deadline = std::chrono::seconds(20);
inline constexpr std::chrono::milliseconds exit_deadline = std::chrono::seconds(20);

struct Ending {
  bool ended = false;    // false when the program was still running at the deadline
  int exit_status = -1;  // the status passed to exit, or -1 when a signal ended the program
  int signal = 0;        // the signal that ended the program, or 0
};

// How the program is started on the terminal, beyond the command.
struct Launch {
  Launch(std::vector<std::string> command_words, Environment changes = {})
      : command(std::move(command_words)), environment(std::move(changes)) {}

  std::vector<std::string> command;  // the program and its arguments
  // Added to the test's environment; an entry without "=" removes that variable.
  Environment environment;
  std::vector<int> ignored_signals;  // ignored from the start, as nohup or a shell may leave them
  std::string input_file;            // standard input from this file instead of the terminal
  std::string output_file;           // standard output appended to this file instead
  rlim_t file_size_limit = RLIM_INFINITY;  // the largest file the program may write
  bool nonblocking = false;  // the terminal left in O_NONBLOCK, as another program may leave it
};

class Terminal {
 public:
  // Starts `program` with `environment` added to the test's own, on a new terminal with
  // `settings`.
  Terminal(const std::string& program, const Environment& environment, const termios& settings);
  Terminal(const Launch& launch, const termios& settings);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Sends bytes as if typed on the keyboard.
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
    const auto deadline = std::chrono::steady_clock::now() + arrival_deadline;
    while (!condition(settings())) {
      if (std::chrono::steady_clock::now() > deadline ||
          !read_arrivals(std::chrono::milliseconds(10))) {
        return false;
      }
    }
    return true;
  }

  void send_signal(int signal);

  // Closes the terminal's other side, as a terminal window that is closed does.
  void hang_up();

  // Waits for the program to end, reading what it still writes.
  Ending wait_for_exit();

  bool program_ended() const { return ending_.ended; }

  // Everything that has arrived, and what arrived after the last text matched.
  const std::string& screen() const { return arrived_; }
  std::string unmatched() const { return arrived_.substr(matched_); }

 private:
  // Reads what arrives within `period`; false when the program has ended and nothing is left.
  bool read_arrivals(std::chrono::milliseconds period);
  bool reap(int options);

  int master_ = -1;
  // Held open here too, so the settings can still be read after the program has ended.
  int slave_ = -1;
  pid_t child_ = -1;
  Ending ending_;
  std::string arrived_;
  std::size_t matched_ = 0;
};

// The settings a terminal starts with: those of a fresh pseudo-terminal, the way a person's
// terminal emulator sets them up.
termios fresh_terminal_settings();

// Every field of the settings, for comparisons that show what differs.
std::string describe(const termios& settings);

}  // namespace testing_support
