#include "child_process.h"

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace child_process {

namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A descriptor that is closed when this goes out of scope.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int opened) : fd(opened) {}
  ~Descriptor() { close_now(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  void close_now() {
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
  }
};

struct Pipe {
  Descriptor read_end{-1};
  Descriptor write_end{-1};
  Pipe() {
    int ends[2];
    if (::pipe(ends) != 0) {
      fail("pipe");
    }
    read_end.fd = ends[0];
    write_end.fd = ends[1];
  }
};

// In a child process, before exec: nothing here may allocate or throw.
[[noreturn]] void write_all_and_exit(int fd, const std::string& bytes) {
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, next, left);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      ::_exit(1);  // the program stopped reading; its own status tells what happened
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  ::_exit(0);
}

// A separate writer process feeds the pipe, so that this process is free to wait for, or to
// trace, the program while it reads.
pid_t start_writer(Pipe& input_pipe, const std::string& input) {
  const pid_t writer = ::fork();
  if (writer < 0) {
    fail("fork");
  }
  if (writer == 0) {
    ::close(input_pipe.read_end.fd);
    write_all_and_exit(input_pipe.write_end.fd, input);
  }
  return writer;
}

pid_t start_program(const std::string& program, int input_fd, int output_fd, bool traced) {
  const pid_t child = ::fork();
  if (child < 0) {
    fail("fork");
  }
  if (child == 0) {
    if (::dup2(input_fd, STDIN_FILENO) < 0 || ::dup2(output_fd, STDOUT_FILENO) < 0) {
      ::_exit(127);
    }
    ::closefrom(STDERR_FILENO + 1);
    if (traced && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
      ::_exit(126);
    }
    char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execv(program.c_str(), arguments);
    ::_exit(127);
  }
  return child;
}

int wait_for(pid_t child, rusage* usage) {
  int status = 0;
  while (::wait4(child, &status, 0, usage) < 0) {
    if (errno != EINTR) {
      fail("wait4");
    }
  }
  return status;
}

void expect_success(const std::string& program, int status) {
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(program + " did not end with status 0 (wait status " +
                             std::to_string(status) + ")");
  }
}

double seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

int open_null_output() {
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    fail("open /dev/null");
  }
  return fd;
}

// Resumes the stopped child until its next system call entry or exit, passing on the signal
// that stopped it, if any. Returns the wait status of the next stop or of the end.
int resume_to_next_system_call(pid_t child, int pending_signal) {
  if (::ptrace(PTRACE_SYSCALL, child, nullptr, pending_signal) != 0) {
    fail("ptrace(PTRACE_SYSCALL)");
  }
  return wait_for(child, nullptr);
}

// With PTRACE_O_TRACESYSGOOD, a system call stop is a SIGTRAP with bit 0x80 set.
constexpr int system_call_stop = SIGTRAP | 0x80;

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

int trace_system_calls(const std::string& program, pid_t child, Calls& calls) {
  int status = wait_for(child, nullptr);  // the stop right after exec
  if (!WIFSTOPPED(status)) {
    expect_success(program, status);
    throw std::runtime_error(program + " ended before it could be traced");
  }
  if (::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
    fail("ptrace(PTRACE_SETOPTIONS)");
  }
  int pending_signal = 0;
  for (status = resume_to_next_system_call(child, 0); WIFSTOPPED(status);
       status = resume_to_next_system_call(child, pending_signal)) {
    pending_signal = 0;
    if (WSTOPSIG(status) == system_call_stop) {
      count_system_call(child, calls);
    } else {
      pending_signal = WSTOPSIG(status);
    }
  }
  return status;
}

std::size_t count_line_ends(int fd) {
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    fail("lseek");
  }
  std::size_t line_ends = 0;
  char block[1 << 16];
  for (ssize_t count = ::read(fd, block, sizeof block); count != 0;
       count = ::read(fd, block, sizeof block)) {
    if (count < 0) {
      fail("read");
    }
    line_ends += static_cast<std::size_t>(std::count(block, block + count, '\n'));
  }
  return line_ends;
}

}  // namespace

Usage run_discarding_output(const std::string& program, const std::string& input) {
  Pipe input_pipe;
  const Descriptor null_output{open_null_output()};
  const pid_t writer = start_writer(input_pipe, input);
  const pid_t child = start_program(program, input_pipe.read_end.fd, null_output.fd, false);
  input_pipe.read_end.close_now();
  input_pipe.write_end.close_now();
  rusage usage = {};
  const int status = wait_for(child, &usage);
  wait_for(writer, nullptr);
  expect_success(program, status);
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

Calls run_counting_calls(const std::string& program, const std::string& input) {
  std::FILE* output = std::tmpfile();
  if (output == nullptr) {
    fail("tmpfile");
  }
  const Descriptor output_file{::dup(::fileno(output))};
  std::fclose(output);
  Pipe input_pipe;
  const pid_t writer = start_writer(input_pipe, input);
  const pid_t child = start_program(program, input_pipe.read_end.fd, output_file.fd, true);
  input_pipe.read_end.close_now();
  input_pipe.write_end.close_now();
  Calls calls;
  int status = 0;
  try {
    status = trace_system_calls(program, child, calls);
  } catch (const std::runtime_error&) {
    // Neither child may be left behind, the program stopped and the writer blocked on the pipe.
    ::kill(child, SIGKILL);
    wait_for(child, nullptr);
    wait_for(writer, nullptr);
    throw;
  }
  wait_for(writer, nullptr);
  expect_success(program, status);
  calls.line_ends = count_line_ends(output_file.fd);
  return calls;
}

}  // namespace child_process
