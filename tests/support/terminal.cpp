/*
 * Drives a program through the master side of a pseudo-terminal and collects what it writes.
 * Output passes through one reader, read_arrivals, which appends to arrived_; the waits loop over
 * it against a deadline, and matched_ marks where the next search begins. Typing and waiting for
 * the exit read as well, because a program blocked on a full terminal could neither take keys nor
 * end. The slave side stays open here until the destructor.
 */
#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>

namespace testing_support {

using namespace std::chrono_literals;

namespace {

PseudoTerminal open_pseudo_terminal(const termios& settings) {
  PseudoTerminal terminal;
  termios initial = settings;
  winsize size = {};
  // Without a size given, a new pseudo-terminal reports 0 rows and 0 columns.
  size.ws_row = 24;
  size.ws_col = 80;
  if (openpty(&terminal.master, &terminal.slave, nullptr, &initial, &size) != 0) {
    fail("openpty");
  }
  // The child keeps only the copies that are its standard streams. The keyboard's side does
  // not block: a program that takes no more keys fails the test rather than hanging it.
  if (fcntl(terminal.master, F_SETFD, FD_CLOEXEC) != 0 ||
      fcntl(terminal.slave, F_SETFD, FD_CLOEXEC) != 0 ||
      fcntl(terminal.master, F_SETFL, O_NONBLOCK) != 0) {
    fail("fcntl");
  }
  return terminal;
}

// Works on its own copy, so the caller's launch keeps the descriptor it had.
Launch on_terminal(Launch launch, int slave) {
  launch.terminal = slave;
  return launch;
}

}  // namespace

Terminal::Terminal(const std::string& program, const Environment& environment,
                   const termios& settings)
    : Terminal(Launch{{program}, environment}, settings) {}

// terminal_ is declared before child_ and so is initialized first; child_ needs its slave
// descriptor already open.
Terminal::Terminal(const Launch& launch, const termios& settings)
    : terminal_(open_pseudo_terminal(settings)), child_(on_terminal(launch, terminal_.slave)) {}

Terminal::~Terminal() {
  // Stopped before the master closes, so that the child does not meet a hang-up first.
  child_.stop();
  if (terminal_.master >= 0) {
    close(terminal_.master);
  }
  close(terminal_.slave);
}

void Terminal::hang_up() {
  close(terminal_.master);
  // The -1 tells read_arrivals to stop polling and the destructor not to close the descriptor
  // again.
  terminal_.master = -1;
}

void Terminal::type(std::string_view keys) {
  const auto deadline = std::chrono::steady_clock::now() + arrival_deadline;
  while (!keys.empty()) {
    const ssize_t written = write(terminal_.master, keys.data(), keys.size());
    if (written < 0 && errno == EAGAIN) {
      // The terminal's input is full: what the program writes meanwhile is read, so that it can
      // go on and take more.
      if (left_until(deadline) == 0ms) {
        fail_at_exit_deadline("the program took no more keys");
      }
      read_arrivals(10ms);
    } else if (written < 0 && errno != EINTR) {
      fail("typing on the terminal");
    }
    // A write may take only part: 4 of 10 bytes leaves 6 for the next round. After EINTR nothing
    // is removed and the same bytes are tried again.
    keys.remove_prefix(written > 0 ? static_cast<std::size_t>(written) : 0);
  }
}

bool Terminal::wait_for(std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + arrival_deadline;
  for (;;) {
    // Searched before any reading, so text that came earlier still matches after the program has
    // ended. Each search restarts at matched_, which finds text split between two reads.
    const auto found = arrived_.find(text, matched_);
    if (found != std::string::npos) {
      matched_ = found + text.size();
      return true;
    }
    const auto left = left_until(deadline);
    // The slave held open here keeps the program's end from waking poll, so slices of at most 50
    // ms let that end be noticed before the deadline.
    if (left == 0ms || !read_arrivals(std::min(left, 50ms))) {
      return false;
    }
  }
}

bool Terminal::stays_quiet(std::chrono::milliseconds period) {
  const std::size_t before = arrived_.size();
  const auto deadline = std::chrono::steady_clock::now() + period;
  // Reads on after an arrival, until the period or the program ends. matched_ stays put, so
  // wait_for can still find what came.
  for (auto left = period; left > 0ms; left = left_until(deadline)) {
    if (!read_arrivals(left)) {
      break;
    }
  }
  return arrived_.size() == before;
}

termios Terminal::settings() const {
  termios current = {};
  if (tcgetattr(terminal_.slave, &current) != 0) {
    fail("tcgetattr");
  }
  return current;
}

void Terminal::send_signal(int signal) { child_.send_signal(signal); }

void Terminal::resize(unsigned short rows, unsigned short columns) {
  winsize size = {};
  size.ws_row = rows;
  size.ws_col = columns;
  // Linux signals only a size that differs from the current one.
  if (ioctl(terminal_.master, TIOCSWINSZ, &size) != 0) {
    fail("resizing the terminal");
  }
}

Outcome Terminal::wait_for_exit() {
  const auto deadline = std::chrono::steady_clock::now() + exit_deadline;
  while (!program_ended() && left_until(deadline) > 0ms) {
    read_arrivals(std::min(left_until(deadline), 50ms));
  }
  if (!program_ended()) {
    fail_at_exit_deadline("the program did not end");
  }
  // What the program wrote just before it ended may still be on its way; a process it left
  // behind on the terminal, writing on, is bounded by the deadline too.
  while (read_arrivals(0ms) && left_until(deadline) > 0ms) {
  }
  return child_.outcome();
}

void Terminal::fail_at_exit_deadline(const std::string& what) {
  child_.stop();
  fail_at_deadline(
      what + " within " + std::to_string(exit_deadline.count() / 1000) + " s and was killed",
      arrived_);
}

// Takes at most one chunk a call. True means that more may come, not that bytes came: a quiet
// period with the program running gives true too.
bool Terminal::read_arrivals(std::chrono::milliseconds period) {
  if (terminal_.master < 0) {
    // Hung up: nothing more can arrive.
    poll(nullptr, 0, static_cast<int>(period.count()));
    return !child_.has_ended();
  }
  pollfd watched = {terminal_.master, POLLIN, 0};
  const int ready = poll(&watched, 1, static_cast<int>(period.count()));
  if (ready < 0 && errno != EINTR) {
    fail("poll");
  }
  if (ready > 0) {
    char chunk[4096];
    const ssize_t count = read(terminal_.master, chunk, sizeof chunk);
    if (count > 0) {
      arrived_.append(chunk, static_cast<std::size_t>(count));
      return true;
    }
  }
  // Reached also when poll was interrupted or read gave nothing; the callers' loops then try
  // again.
  return !child_.has_ended();
}

termios fresh_terminal_settings() {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    fail("openpty");
  }
  termios settings = {};
  const int got = tcgetattr(slave, &settings);
  // Both sides are closed before the result is checked, so a failure leaves no descriptor open.
  close(master);
  close(slave);
  if (got != 0) {
    fail("tcgetattr");
  }
  return settings;
}

std::string describe(const termios& settings) {
  std::ostringstream text;
  text << std::hex << "iflag=" << settings.c_iflag << " oflag=" << settings.c_oflag
       << " cflag=" << settings.c_cflag << " lflag=" << settings.c_lflag
       << " line=" << static_cast<unsigned>(settings.c_line) << " cc=";
  for (const cc_t c : settings.c_cc) {
    // cc_t is a character type and would print as a character; the cast makes the value 28 print
    // as 1c.
    text << static_cast<unsigned>(c) << ',';
  }
  text << std::dec << " ispeed=" << cfgetispeed(&settings) << " ospeed=" << cfgetospeed(&settings);
  return text.str();
}

}  // namespace testing_support
