#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace testing_support {

using namespace std::chrono_literals;

namespace {

std::string variable_name(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The test's environment with `changes` put in.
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

// The file that execve is to run: `name` itself when it has a "/", otherwise the first
// executable of that name in a folder of the PATH, or `name` for execve to fail on.
std::string program_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (name.find('/') != std::string::npos || path == nullptr) {
    return name;
  }
  std::istringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return name;
}

// `command` as it is started: a program of this build goes through the emulator that runs the
// build's programs (qemu-user in a cross build, named by CMake's CMAKE_CROSSCOMPILING_EMULATOR,
// as binfmt_misc may be missing); anything else, such as /bin/sh, is started itself.
std::vector<std::string> command_to_start(const std::vector<std::string>& command) {
  const std::string emulator = QUADRATIC_EMULATOR;
  const std::string build_folder = QUADRATIC_BUILD_DIR "/";
  if (emulator.empty() || command.at(0).rfind(build_folder, 0) != 0) {
    return command;
  }
  std::vector<std::string> words;
  std::istringstream split(emulator);
  for (std::string word; split >> word;) {
    words.push_back(word);
  }
  words.insert(words.end(), command.begin(), command.end());
  return words;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) {
    pointers.push_back(s.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// Everything the child needs, made before the fork: the child of a threaded test may only make
// async-signal-safe calls, so it neither allocates nor looks anything up.
struct Prepared {
  std::string program;
  std::vector<std::string> argument_strings;
  std::vector<std::string> environment_strings;
  std::vector<char*> arguments;
  std::vector<char*> environment;
  // For each standard stream, the child's end of its pipe, or -1.
  std::array<int, 3> child_ends = {-1, -1, -1};
};

// A test runner may ignore or block signals; a program started from a shell gets the defaults,
// but for those the launch ignores or blocks.
void set_signal_handling(const Launch& launch) {
  for (int signal = 1; signal < NSIG; ++signal) {
    std::signal(signal, SIG_DFL);
  }
  for (const int signal : launch.ignored_signals) {
    std::signal(signal, SIG_IGN);
  }
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal : launch.blocked_signals) {
    sigaddset(&blocked, signal);
  }
  sigprocmask(SIG_SETMASK, &blocked, nullptr);
}

// In the child: makes `stream` what the launch says; false when it cannot.
bool connect(int stream, const Stream& how, int terminal, int child_end) {
  int source = -1;
  switch (how.kind) {
    case Stream::Kind::standard:
      source = terminal;
      break;
    case Stream::Kind::closed:
      return close(stream) == 0 || errno == EBADF;
    case Stream::Kind::descriptor:
      source = how.descriptor;
      break;
    case Stream::Kind::pipe:
      source = child_end;
      break;
    case Stream::Kind::file: {
      const int opened = open(how.path.c_str(), how.flags);
      if (opened < 0 || (opened != stream && (dup2(opened, stream) < 0 || close(opened) != 0))) {
        return false;
      }
      break;
    }
  }
  if (source >= 0) {
    // dup2 onto itself would leave close-on-exec set.
    const bool connected =
        source == stream ? fcntl(stream, F_SETFD, 0) == 0 : dup2(source, stream) >= 0;
    if (!connected) {
      return false;
    }
  }
  return !how.nonblocking || fcntl(stream, F_SETFL, fcntl(stream, F_GETFL) | O_NONBLOCK) == 0;
}

[[noreturn]] void start_child(const Launch& launch, const Prepared& prepared) {
  if (launch.terminal >= 0 && (setsid() < 0 || ioctl(launch.terminal, TIOCSCTTY, 0) != 0)) {
    _exit(126);
  }
  const Stream* streams[] = {&launch.input, &launch.output, &launch.error};
  for (int stream = 0; stream < 3; ++stream) {
    if (!connect(stream, *streams[stream], launch.terminal,
                 prepared.child_ends[static_cast<std::size_t>(stream)])) {
      _exit(126);
    }
  }
  const rlimit no_core = {0, 0};
  const rlimit file_size = {launch.file_size_limit, launch.file_size_limit};
  if (setrlimit(RLIMIT_CORE, &no_core) != 0 || setrlimit(RLIMIT_FSIZE, &file_size) != 0) {
    _exit(126);
  }
  set_signal_handling(launch);
  if (launch.traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
    _exit(126);
  }
  execve(prepared.program.c_str(), prepared.arguments.data(), prepared.environment.data());
  _exit(127);
}

void close_if_open(int& descriptor) {
  if (descriptor >= 0) {
    close(descriptor);
    descriptor = -1;
  }
}

// Reads what one pipe has into `text`; false once it has ended, and then it is closed.
bool read_into(int& descriptor, std::string& text) {
  char chunk[1 << 16];
  const ssize_t count = read(descriptor, chunk, sizeof chunk);
  if (count > 0) {
    text.append(chunk, static_cast<std::size_t>(count));
    return true;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
    return true;
  }
  close_if_open(descriptor);
  return false;
}

double seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

}  // namespace

std::chrono::milliseconds left_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(left), 0ms);
}

Child::Child(const Launch& launch) {
  Prepared prepared;
  prepared.argument_strings = command_to_start(launch.command);
  prepared.program = program_path(prepared.argument_strings.at(0));
  prepared.environment_strings = changed_environment(launch.environment);
  prepared.arguments = pointers_to(prepared.argument_strings);
  prepared.environment = pointers_to(prepared.environment_strings);
  int* test_ends[] = {&input_pipe_, &output_pipe_, &error_pipe_};
  const Stream* streams[] = {&launch.input, &launch.output, &launch.error};
  for (std::size_t stream = 0; stream < 3; ++stream) {
    if (streams[stream]->kind != Stream::Kind::pipe) {
      continue;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      fail("pipe");
    }
    // Standard input reads the pipe; output and error write it.
    const bool child_reads = stream == 0;
    prepared.child_ends[stream] = ends[child_reads ? 0 : 1];
    *test_ends[stream] = ends[child_reads ? 1 : 0];
  }
  if (input_pipe_ >= 0 && fcntl(input_pipe_, F_SETFL, O_NONBLOCK) != 0) {
    fail("fcntl");
  }
  pid_ = fork();
  if (pid_ < 0) {
    fail("fork");
  }
  if (pid_ == 0) {
    start_child(launch, prepared);
  }
  for (int end : prepared.child_ends) {
    close_if_open(end);
  }
}

Child::~Child() {
  stop();
  close_if_open(input_pipe_);
  close_if_open(output_pipe_);
  close_if_open(error_pipe_);
}

void Child::send_signal(int signal) {
  if (kill(pid_, signal) != 0) {
    fail("kill");
  }
}

void Child::write_input_and_end(std::string_view bytes) {
  // The test's end is non-blocking: while the pipe is full, what the child writes meanwhile is
  // read, so that neither waits for the other.
  const auto deadline = std::chrono::steady_clock::now() + arrival_deadline;
  while (!bytes.empty()) {
    const ssize_t written = write(input_pipe_, bytes.data(), bytes.size());
    if (written < 0 && errno == EAGAIN) {
      if (left_until(deadline) == 0ms) {
        fail_at_deadline("the child took no more of its standard input");
      }
      pollfd room = {input_pipe_, POLLOUT, 0};
      poll(&room, 1, 0);
      if (room.revents == 0 && !read_pipes(10ms)) {
        std::this_thread::sleep_for(10ms);
      }
    } else if (written < 0 && errno != EINTR) {
      fail("writing standard input");
    }
    bytes.remove_prefix(written > 0 ? static_cast<std::size_t>(written) : 0);
  }
  close_if_open(input_pipe_);
}

bool Child::read_output(std::size_t size) {
  const auto deadline = std::chrono::steady_clock::now() + arrival_deadline;
  while (outcome_.output.size() < size) {
    if (output_pipe_ < 0 || left_until(deadline) == 0ms || !read_pipes(50ms)) {
      return false;
    }
  }
  return true;
}

void Child::close_output() { close_if_open(output_pipe_); }

bool Child::asleep() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  const std::string line((std::istreambuf_iterator<char>(stat)), {});
  // The state follows the command's name, in parentheses that the name itself may contain.
  const auto name_end = line.rfind(')');
  return name_end != std::string::npos && line.compare(name_end, 3, ") S") == 0;
}

bool Child::has_ended() {
  reap(WNOHANG);
  return outcome_.ended;
}

Outcome Child::finish() {
  close_if_open(input_pipe_);
  const auto deadline = std::chrono::steady_clock::now() + exit_deadline;
  while (read_pipes(std::min(left_until(deadline), 50ms))) {
    if (left_until(deadline) == 0ms) {
      fail_at_deadline(has_ended() ? "the child's pipes stayed open after its end"
                                   : "the child did not end");
    }
  }
  if (!eventually([&] { return has_ended(); }, left_until(deadline))) {
    fail_at_deadline("the child did not end");
  }
  return outcome_;
}

void Child::fail_at_deadline(const std::string& what) {
  stop();
  testing_support::fail_at_deadline(
      what + " within " + std::to_string(exit_deadline.count() / 1000) + " s and was killed",
      outcome_.output + outcome_.error_output);
}

void Child::stop() {
  if (pid_ > 0 && !has_ended()) {
    kill(pid_, SIGKILL);
    reap(0);
  }
}

bool Child::read_pipes(std::chrono::milliseconds timeout) {
  pollfd watched[] = {{output_pipe_, POLLIN, 0}, {error_pipe_, POLLIN, 0}};
  if (output_pipe_ < 0 && error_pipe_ < 0) {
    return false;
  }
  const int ready = poll(watched, 2, static_cast<int>(timeout.count()));
  if (ready < 0 && errno != EINTR) {
    fail("poll");
  }
  if (ready > 0) {
    if (watched[0].revents != 0) {
      read_into(output_pipe_, outcome_.output);
    }
    if (watched[1].revents != 0) {
      read_into(error_pipe_, outcome_.error_output);
    }
  }
  return true;
}

void Child::reap(int options) {
  if (outcome_.ended) {
    return;
  }
  int status = 0;
  rusage usage = {};
  pid_t reaped = 0;
  do {
    reaped = wait4(pid_, &status, options, &usage);
  } while (reaped < 0 && errno == EINTR);
  // Not ended yet, or not ours to wait for: no exception from here, where a destructor may be.
  if (reaped != pid_) {
    return;
  }
  outcome_.ended = true;
  if (WIFEXITED(status)) {
    outcome_.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome_.signal = WTERMSIG(status);
  }
  outcome_.peak_memory_kib = usage.ru_maxrss;
  outcome_.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

Outcome run(const Launch& launch) { return Child(launch).finish(); }

Outcome run_with_input(const std::vector<std::string>& command, const std::string& input,
                       const Environment& environment) {
  TemporaryFile file;
  std::ofstream(file.path, std::ios::binary) << input;
  Launch launch(command, environment);
  launch.input = Stream::file(file.path, O_RDONLY);
  launch.output = Stream::pipe();
  return run(launch);
}

std::vector<std::string> program_command(const std::string& fallback) {
  const char* configured = std::getenv("QUADRATIC_COMMAND");
  if (configured == nullptr || *configured == '\0') {
    return {fallback};
  }
  std::vector<std::string> words;
  std::istringstream split(configured);
  for (std::string word; split >> word;) {
    words.push_back(word);
  }
  return words;
}

}  // namespace testing_support
