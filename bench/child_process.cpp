#include "child_process.h"

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "harness.h"

namespace child_process {

namespace {

using testing_support::Child;
using testing_support::fail;
using testing_support::Launch;
using testing_support::Outcome;
using testing_support::Stream;

void expect_success(const std::string& program, const Outcome& outcome) {
  if (outcome.exit_status != 0) {
    throw std::runtime_error(program + " did not end with status 0 (status " +
                             std::to_string(outcome.exit_status) + ", signal " +
                             std::to_string(outcome.signal) + ")");
  }
}

int wait_for_stop(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      fail("waitpid");
    }
  }
  if (!WIFSTOPPED(status)) {
    throw std::runtime_error("the traced program ended before its exit could be seen");
  }
  return status;
}

// Resumes the stopped child until its next system call entry or exit, passing on the signal
// that stopped it, if any. Returns the wait status of the next stop.
int resume_to_next_system_call(pid_t child, int pending_signal) {
  if (::ptrace(PTRACE_SYSCALL, child, nullptr, pending_signal) != 0) {
    fail("ptrace(PTRACE_SYSCALL)");
  }
  return wait_for_stop(child);
}

// With PTRACE_O_TRACESYSGOOD, a system call stop is a SIGTRAP with bit 0x80 set.
constexpr int system_call_stop = SIGTRAP | 0x80;

bool is_exit_stop(int status) { return status >> 8 == (SIGTRAP | PTRACE_EVENT_EXIT << 8); }

void count_system_call(pid_t child, Calls& calls) {
  __ptrace_syscall_info info = {};
  if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0) {
    fail("ptrace(PTRACE_GET_SYSCALL_INFO)");
  }
  if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
    ++calls.system_calls;
    if (info.entry.nr == SYS_write) {
      ++calls.writes;
    }
  }
}

// Follows the child from the stop at its exec to the stop as it exits, where it is let go, so
// that its end is the Child's to see.
void trace_system_calls(pid_t child, Calls& calls) {
  wait_for_stop(child);
  const long options = PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXIT;
  if (::ptrace(PTRACE_SETOPTIONS, child, nullptr, options) != 0) {
    fail("ptrace(PTRACE_SETOPTIONS)");
  }
  int pending_signal = 0;
  for (int status = resume_to_next_system_call(child, 0); !is_exit_stop(status);
       status = resume_to_next_system_call(child, pending_signal)) {
    pending_signal = 0;
    if (WSTOPSIG(status) == system_call_stop) {
      count_system_call(child, calls);
    } else {
      pending_signal = WSTOPSIG(status);
    }
  }
  if (::ptrace(PTRACE_DETACH, child, nullptr, 0) != 0) {
    fail("ptrace(PTRACE_DETACH)");
  }
}

std::size_t count_line_ends(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return static_cast<std::size_t>(
      std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n'));
}

}  // namespace

Outcome run_discarding_output(const std::string& program, const std::string& input,
                              const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  Launch launch(command);
  launch.input = Stream::pipe();
  launch.output = Stream::file("/dev/null", O_WRONLY);
  Child child(launch);
  child.write_input_and_end(input);
  const Outcome outcome = child.finish();
  expect_success(program, outcome);
  return outcome;
}

Calls run_counting_calls(const std::string& program, const std::string& input) {
  // From a file: the traced child reads only while it is let run, so a pipe would fill.
  const testing_support::TemporaryFile input_file;
  std::ofstream(input_file.path, std::ios::binary) << input;
  const testing_support::TemporaryFile output_file;
  Launch launch({program});
  launch.input = Stream::file(input_file.path, O_RDONLY);
  launch.output = Stream::file(output_file.path, O_WRONLY | O_TRUNC);
  launch.traced = true;
  Child child(launch);
  Calls calls;
  trace_system_calls(child.pid(), calls);
  expect_success(program, child.finish());
  calls.line_ends = count_line_ends(output_file.path);
  return calls;
}

}  // namespace child_process
