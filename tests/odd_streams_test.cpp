// Standard streams that are not what a program usually gets: pipes another program left
// non-blocking, and a standard input that cannot be read at all. The program waits where a
// blocking stream would have waited, and a failure to read is reported, never taken for the end
// of the input.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "process.h"

namespace {

using namespace std::chrono_literals;

struct Outcome {
  std::string output;
  std::string error_output;
  int exit_status = -1;  // the status passed to exit, or -1 when a signal ended the program
};

constexpr int closed = -1;

struct Child {
  int input = closed;               // the descriptor the program gets as standard input
  bool nonblocking_output = false;  // its standard output a pipe left in O_NONBLOCK
  std::string late_input;           // written to `late_input_pipe` once the program waits
  int late_input_pipe = closed;
  // How long the test lets the program run before it reads the output and writes the late
  // input: long enough for the program to be waiting, past the banner's waits of 0.9 s.
  std::chrono::milliseconds head_start = 2s;
};

void set_nonblocking(int descriptor) {
  ASSERT_EQ(fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK), 0);
}

// Reads both pipes to their ends, side by side, so that neither fills while the other is read.
void read_both(int output, int error, Outcome& outcome) {
  pollfd watched[2] = {{output, POLLIN, 0}, {error, POLLIN, 0}};
  std::string* texts[2] = {&outcome.output, &outcome.error_output};
  for (int open_pipes = 2; open_pipes > 0;) {
    if (poll(watched, 2, -1) < 0) {
      ASSERT_EQ(errno, EINTR);
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (watched[i].revents == 0) {
        continue;
      }
      char chunk[1 << 16];
      const ssize_t count = read(watched[i].fd, chunk, sizeof chunk);
      if (count > 0) {
        texts[i]->append(chunk, static_cast<std::size_t>(count));
      } else {
        watched[i].fd = -1;
        --open_pipes;
      }
    }
  }
}

Outcome run_program(const Child& child) {
  int output[2];
  int error[2];
  Outcome outcome;
  if (pipe2(output, O_CLOEXEC) != 0 || pipe2(error, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return outcome;
  }
  if (child.nonblocking_output) {
    set_nonblocking(output[1]);
  }
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    const bool ready = (child.input == closed ? close(STDIN_FILENO) == 0 || errno == EBADF
                                              : dup2(child.input, STDIN_FILENO) >= 0) &&
                       dup2(output[1], STDOUT_FILENO) >= 0 && dup2(error[1], STDERR_FILENO) >= 0;
    if (ready) {
      execl(QUADRATIC_PROGRAM, QUADRATIC_PROGRAM, static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(output[1]);
  close(error[1]);
  std::this_thread::sleep_for(child.head_start);
  if (child.late_input_pipe != closed) {
    EXPECT_EQ(write(child.late_input_pipe, child.late_input.data(), child.late_input.size()),
              static_cast<ssize_t>(child.late_input.size()));
    close(child.late_input_pipe);
  }
  read_both(output[0], error[0], outcome);
  close(output[0]);
  close(error[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  outcome.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

std::string blocking_run_output(const std::string& input) {
  return testing_support::run_with_input({QUADRATIC_PROGRAM}, input).output;
}

TEST(NonBlockingStreams, InputThatArrivesLateIsWaitedFor) {
  const std::string input = "1\n1 -3 2\n";
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  ASSERT_NO_FATAL_FAILURE(set_nonblocking(pipe_ends[0]));
  Child child;
  child.input = pipe_ends[0];
  child.late_input = input;
  child.late_input_pipe = pipe_ends[1];
  const Outcome outcome = run_program(child);
  close(pipe_ends[0]);
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.error_output, "");
  EXPECT_EQ(outcome.output, blocking_run_output(input));
}

TEST(NonBlockingStreams, OutputPipeThatFillsIsWaitedFor) {
  std::string input = "1\n";
  for (int i = 0; i < 20'000; ++i) {
    input += "1 -3 2\n";
  }
  testing_support::TemporaryFile file;
  std::ofstream(file.path) << input;
  Child child;
  child.input = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(child.input, 0);
  child.nonblocking_output = true;
  const Outcome outcome = run_program(child);
  close(child.input);
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.error_output, "");
  const std::string expected = blocking_run_output(input);
  EXPECT_GT(expected.size(), std::size_t{1} << 20) << "far more than a pipe holds";
  EXPECT_TRUE(outcome.output == expected)
      << outcome.output.size() << " bytes written, " << expected.size() << " expected";
}

// What the program shows before its first reading, the menu's.
std::string output_before_the_menu_reading() { return blocking_run_output(""); }

struct UnreadableCase {
  const char* name;
  const char* path;  // opened as standard input, or nullptr for none at all
  const char* reason;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

class UnreadableInput : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableInput, EndsWithOneLineOnStandardErrorAndStatusOne) {
  const UnreadableCase& c = GetParam();
  Child child;
  if (c.path != nullptr) {
    child.input = open(c.path, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(child.input, 0) << c.path;
  }
  const Outcome outcome = run_program(child);
  if (child.input != closed) {
    close(child.input);
  }
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.error_output,
            std::string("quadratic: cannot read standard input: ") + c.reason + "\n");
  // Everything up to the first reading was shown, and its line was not ended as at the end of
  // the input.
  const std::string shown = output_before_the_menu_reading();
  EXPECT_EQ(outcome.output, shown.substr(0, shown.size() - 1));
}

const UnreadableCase unreadable_cases[] = {
    {"directory", "/", "Is a directory"},
    {"closed_descriptor", nullptr, "Bad file descriptor"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, UnreadableInput, ::testing::ValuesIn(unreadable_cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
