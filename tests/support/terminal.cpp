#include "terminal.h"

#include <fcntl.h>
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
  for (const std::string& change : changes) {
    if (change.find('=') != std::string::npos) {
      result.push_back(change);
    }
  }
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

// A test runner may ignore or block signals; a program started from a shell gets the defaults,
// but for those the launch ignores.
void set_signal_handling(const std::vector<int>& ignored) {
  for (int signal = 1; signal < NSIG; ++signal) {
    std::signal(signal, SIG_DFL);
  }
  for (const int signal : ignored) {
    std::signal(signal, SIG_IGN);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Makes the file at `path` standard stream `stream`; false when it cannot be opened.
bool redirect(int stream, const std::string& path, int flags) {
  if (path.empty()) {
    return true;
  }
  const int descriptor = open(path.c_str(), flags);
  return descriptor >= 0 && dup2(descriptor, stream) >= 0 && close(descriptor) == 0;
}

// In the child: a new session with the terminal as its controlling terminal and its standard
// streams, then the program. Nothing here allocates: the child of a threaded test may only make
// async-signal-safe calls.
[[noreturn]] void start_on_terminal(int master, int slave, const Launch& launch,
                                    char* const* arguments, char* const* environment) {
  close(master);
  if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) {
    _exit(126);
  }
  if (launch.nonblocking && fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK) != 0) {
    _exit(126);
  }
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (dup2(slave, stream) < 0) {
      _exit(126);
    }
  }
  close(slave);
  const rlimit no_core = {0, 0};
  const rlimit file_size = {launch.file_size_limit, launch.file_size_limit};
  if (!redirect(STDIN_FILENO, launch.input_file, O_RDONLY) ||
      !redirect(STDOUT_FILENO, launch.output_file, O_WRONLY | O_APPEND) ||
      setrlimit(RLIMIT_CORE, &no_core) != 0 || setrlimit(RLIMIT_FSIZE, &file_size) != 0) {
    _exit(126);
  }
  set_signal_handling(launch.ignored_signals);
  execve(arguments[0], arguments, environment);
  _exit(127);
}

std::chrono::milliseconds left_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(left), 0ms);
}

}  // namespace

Terminal::Terminal(const std::string& program, const Environment& environment,
                   const termios& settings)
    : Terminal(Launch{{program}, environment}, settings) {}

Terminal::Terminal(const Launch& launch, const termios& settings) {
  termios initial = settings;
  winsize size = {};
  size.ws_row = 24;
  size.ws_col = 80;
  if (openpty(&master_, &slave_, nullptr, &initial, &size) != 0) {
    fail("openpty");
  }
  std::vector<std::string> argument_strings = launch.command;
  std::vector<std::string> environment_strings = changed_environment(launch.environment);
  const std::vector<char*> arguments = pointers_to(argument_strings);
  const std::vector<char*> environment_pointers = pointers_to(environment_strings);
  child_ = fork();
  if (child_ < 0) {
    fail("fork");
  }
  if (child_ == 0) {
    start_on_terminal(master_, slave_, launch, arguments.data(), environment_pointers.data());
  }
}

Terminal::~Terminal() {
  if (!ending_.ended) {
    kill(child_, SIGKILL);
    reap(0);
  }
  if (master_ >= 0) {
    close(master_);
  }
  close(slave_);
}

void Terminal::hang_up() {
  close(master_);
  master_ = -1;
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
  if (master_ < 0) {
    // Hung up: nothing more can arrive.
    poll(nullptr, 0, static_cast<int>(period.count()));
    return !reap(WNOHANG);
  }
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
