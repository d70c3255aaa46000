#include "terminal.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace testing_support {

using namespace std::chrono_literals;

namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::string variable_name(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The test's environment with `changes` put in; built before the fork, since the child may only
// make async-signal-safe calls.
std::vector<std::string> changed_environment(const Environment& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string name = variable_name(*entry);
    bool replaced = false;
    for (const std::string& change : changes) {
      replaced = replaced || variable_name(change) == name;
    }
    if (!replaced) {
      result.emplace_back(*entry);
    }
  }
  result.insert(result.end(), changes.begin(), changes.end());
  return result;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) {
    pointers.push_back(s.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// A test runner may ignore or block signals; a program started from a shell gets the defaults.
void default_signal_handling() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    std::signal(signal, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// In the child: a new session with the terminal as its controlling terminal and its standard
// streams, then the program.
[[noreturn]] void start_on_terminal(int master, int slave, char* const* arguments,
                                    char* const* environment) {
  close(master);
  if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) {
    _exit(126);
  }
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (dup2(slave, stream) < 0) {
      _exit(126);
    }
  }
  close(slave);
  default_signal_handling();
  execve(arguments[0], arguments, environment);
  _exit(127);
}

std::chrono::milliseconds left_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(left), 0ms);
}

}  // namespace

Terminal::Terminal(const std::string& program, const Environment& environment,
                   const termios& settings) {
  termios initial = settings;
  winsize size = {};
  size.ws_row = 24;
  size.ws_col = 80;
  if (openpty(&master_, &slave_, nullptr, &initial, &size) != 0) {
    fail("openpty");
  }
  std::vector<std::string> argument_strings = {program};
  std::vector<std::string> environment_strings = changed_environment(environment);
  const std::vector<char*> arguments = pointers_to(argument_strings);
  const std::vector<char*> environment_pointers = pointers_to(environment_strings);
  child_ = fork();
  if (child_ < 0) {
    fail("fork");
  }
  if (child_ == 0) {
    start_on_terminal(master_, slave_, arguments.data(), environment_pointers.data());
  }
}

Terminal::~Terminal() {
  if (!ending_.ended) {
    kill(child_, SIGKILL);
    reap(0);
  }
  close(master_);
  close(slave_);
}

void Terminal::type(std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t written = write(master_, keys.data(), keys.size());
    if (written < 0 && errno != EINTR) {
      fail("typing on the terminal");
    }
    keys.remove_prefix(written > 0 ? static_cast<std::size_t>(written) : 0);
  }
}

bool Terminal::wait_for(std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + arrival_deadline;
  for (;;) {
    const auto found = arrived_.find(text, matched_);
    if (found != std::string::npos) {
      matched_ = found + text.size();
      return true;
    }
    const auto left = left_until(deadline);
    if (left == 0ms || !read_arrivals(std::min(left, 50ms))) {
      return false;
    }
  }
}

bool Terminal::stays_quiet(std::chrono::milliseconds period) {
  const std::size_t before = arrived_.size();
  const auto deadline = std::chrono::steady_clock::now() + period;
  for (auto left = period; left > 0ms; left = left_until(deadline)) {
    if (!read_arrivals(left)) {
      break;
    }
  }
  return arrived_.size() == before;
}

termios Terminal::settings() const {
  termios current = {};
  if (tcgetattr(slave_, &current) != 0) {
    fail("tcgetattr");
  }
  return current;
}

void Terminal::send_signal(int signal) {
  if (kill(child_, signal) != 0) {
    fail("kill");
  }
}

Ending Terminal::wait_for_exit() {
  const auto deadline = std::chrono::steady_clock::now() + exit_deadline;
  while (!ending_.ended && left_until(deadline) > 0ms) {
    read_arrivals(50ms);
  }
  // What the program wrote just before it ended may still be on its way.
  while (read_arrivals(0ms)) {
  }
  return ending_;
}

bool Terminal::read_arrivals(std::chrono::milliseconds period) {
  pollfd watched = {master_, POLLIN, 0};
  const int ready = poll(&watched, 1, static_cast<int>(period.count()));
  if (ready < 0 && errno != EINTR) {
    fail("poll");
  }
  if (ready > 0) {
    char chunk[4096];
    const ssize_t count = read(master_, chunk, sizeof chunk);
    if (count > 0) {
      arrived_.append(chunk, static_cast<std::size_t>(count));
      return true;
    }
  }
  return !reap(WNOHANG);
}

// Collects the program's exit status; true once it has ended.
bool Terminal::reap(int options) {
  if (ending_.ended) {
    return true;
  }
  int status = 0;
  pid_t reaped = 0;
  do {
    reaped = waitpid(child_, &status, options);
  } while (reaped < 0 && errno == EINTR);
  if (reaped != child_) {
    return false;
  }
  ending_.ended = true;
  if (WIFEXITED(status)) {
    ending_.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    ending_.signal = WTERMSIG(status);
  }
  return true;
}

termios fresh_terminal_settings() {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    fail("openpty");
  }
  termios settings = {};
  const int got = tcgetattr(slave, &settings);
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
    text << static_cast<unsigned>(c) << ',';
  }
  text << std::dec << " ispeed=" << cfgetispeed(&settings) << " ospeed=" << cfgetospeed(&settings);
  return text.str();
}

}  // namespace testing_support
