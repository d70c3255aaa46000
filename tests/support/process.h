// Starts a command as a child process, the one way every test and benchmark does: the command,
// changes to the environment, where each standard stream comes from or goes to (a file, a pipe,
// a descriptor, a terminal), limits and ignored signals; then follows the child until it has
// ended. The benchmarks (bench/child_process.h) add only their counting of system calls.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "harness.h"

namespace testing_support {

// Bounds for waiting on a child; far beyond what it needs even on a slow, busy machine.
inline constexpr std::chrono::milliseconds arrival_deadline = std::chrono::seconds(20);
inline constexpr std::chrono::milliseconds exit_deadline = std::chrono::seconds(20);

// Environment entries ("NAME=value") added to, or replacing those of, the test's environment; an
// entry without "=" removes that variable.
using Environment = std::vector<std::string>;

// Where one standard stream of the child comes from or goes to.
struct Stream {
  enum class Kind {
    standard,    // the child's terminal when it is started on one, otherwise the test's own
    closed,      // no such stream at all
    descriptor,  // a descriptor the test holds, and keeps
    file,        // a file the child opens
    pipe,        // a pipe whose other end the test holds, through Child
  };

  static Stream none() { return with(Kind::closed); }
  static Stream of(int descriptor) {
    Stream stream = with(Kind::descriptor);
    stream.descriptor = descriptor;
    return stream;
  }
  static Stream file(std::string path, int flags) {
    Stream stream = with(Kind::file);
    stream.path = std::move(path);
    stream.flags = flags;
    return stream;
  }
  static Stream pipe() { return with(Kind::pipe); }
  static Stream with(Kind kind) {
    Stream stream;
    stream.kind = kind;
    return stream;
  }

  Kind kind = Kind::standard;
  int descriptor = -1;
  std::string path;
  int flags = 0;  // how the file at `path` is opened
  // The child's descriptor left in O_NONBLOCK, as another program may leave it. A terminal's
  // streams share one open file, so this holds for all of them.
  bool nonblocking = false;
};

// How the child is started.
struct Launch {
  Launch(std::vector<std::string> command_words, Environment changes = {})
      : command(std::move(command_words)), environment(std::move(changes)) {}

  // The program, looked for on the PATH when its name has no "/", and its arguments.
  std::vector<std::string> command;
  Environment environment;
  Stream input;
  Stream output;
  Stream error;
  std::vector<int> ignored_signals;  // ignored from the start, as nohup or a shell may leave them
  std::vector<int> blocked_signals;  // blocked from the start, as a parent may leave them
  rlim_t file_size_limit = RLIM_INFINITY;  // the largest file the child may write
  // A pseudo-terminal's slave side, or -1: the child's controlling terminal, in a session of its
  // own, as a person's shell starts a program.
  int terminal = -1;
  // Traced from the start (PTRACE_TRACEME): the child stops at its exec, and whoever traces it
  // resumes it; it has to be detached before finish() can see its end.
  bool traced = false;
};

// What a child did.
struct Outcome {
  bool ended = false;        // false while the child runs
  int exit_status = -1;      // the status passed to exit, or -1 when a signal ended the child
  int signal = 0;            // the signal that ended the child, or 0
  std::string output;        // what came through the pipe of standard output
  std::string error_output;  // what came through the pipe of standard error
  long peak_memory_kib = 0;  // peak resident memory of the child
  double cpu_seconds = 0;    // user and system time of the child; its sleeps do not count
};

// The time left until `deadline`, never below zero.
std::chrono::milliseconds left_until(std::chrono::steady_clock::time_point deadline);

// Checks `condition` every few milliseconds until it holds; false when `deadline` passes first.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds deadline = arrival_deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A child process, started at construction. One still running when this goes out of scope is
// killed.
class Child {
 public:
  explicit Child(const Launch& launch);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  [[nodiscard]] pid_t pid() const { return pid_; }
  void send_signal(int signal);

  // Writes `bytes` to the pipe of standard input and closes it: the input ends there. A child
  // that takes no more of it within the deadline is killed, and the test fails.
  void write_input_and_end(std::string_view bytes);

  // The test's end of the pipe of standard output, or -1.
  [[nodiscard]] int output_pipe() const { return output_pipe_; }

  // Reads the pipes of standard output and error until the output holds at least `size` bytes;
  // false when the output ends or the deadline passes first.
  bool read_output(std::size_t size);

  // Closes the test's end of the pipe of standard output: the child's writes find no reader.
  void close_output();

  // Whether the child is asleep in the kernel, waiting on a read, a write, a poll or the like.
  [[nodiscard]] bool asleep() const;

  // Whether the child has ended, found without waiting.
  bool has_ended();

  // Closes the pipe of standard input, reads the pipes of output and error to their ends and
  // waits for the child to end. A child still running at the deadline is killed, and the test
  // fails with the end of what it wrote.
  Outcome finish();

  // Ends the child with SIGKILL unless it has ended, and waits for it.
  void stop();

  [[nodiscard]] const Outcome& outcome() const { return outcome_; }

 private:
  // Reads what the pipes of output and error give within `timeout`; false when both are closed.
  bool read_pipes(std::chrono::milliseconds timeout);
  // Kills the child, which has not ended in time, and fails the test.
  [[noreturn]] void fail_at_deadline(const std::string& what);
  void reap(int options);

  pid_t pid_ = -1;
  int input_pipe_ = -1;
  int output_pipe_ = -1;
  int error_pipe_ = -1;
  Outcome outcome_;
};

// Starts the child and finishes it.
Outcome run(const Launch& launch);

// Runs `command` with `input` as its whole standard input, read from a file, and its standard
// output through a pipe.
Outcome run_with_input(const std::vector<std::string>& command, const std::string& input,
                       const Environment& environment = {});

// The program to run: QUADRATIC_COMMAND (words separated by blanks) when it is set, so the
// same tests can run another build, such as the Windows one under wine; otherwise `fallback`.
std::vector<std::string> program_command(const std::string& fallback);

}  // namespace testing_support
