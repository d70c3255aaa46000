// Standard streams that are not what a program usually gets: pipes another program left
// non-blocking, a pipe of standard output that fails one write, and a standard input that cannot
// be read at all. The program waits where a blocking stream would have waited, writes again what
// an interruption kept from being written, and a failure to read or write is reported, never
// taken for the end of the input.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <utility>

#include "fault_injection.h"
#include "process.h"

namespace {

using testing_support::Child;
using testing_support::Launch;
using testing_support::Outcome;
using testing_support::Stream;

// The program with its standard output and error through pipes, standard input as given.
// Under the C locale the system's reasons for a failure are the English ones named here, and the
// program's complaints are UTF-8.
Launch program_launch(Stream input) {
  Launch launch({QUADRATIC_PROGRAM}, {"LC_ALL=C"});
  launch.input = std::move(input);
  launch.output = Stream::pipe();
  launch.error = Stream::pipe();
  return launch;
}

std::string blocking_run_output(const std::string& input) {
  return testing_support::run_with_input({QUADRATIC_PROGRAM}, input).output;
}

// What the program shows before its first reading, the menu's: all it has shown, but for the
// line end it writes at the end of the input.
std::string output_before_the_menu_reading() {
  const std::string shown = blocking_run_output("");
  return shown.substr(0, shown.size() - 1);
}

// The bytes a pipe holds, not yet read.
int bytes_held(int pipe_end) {
  int held = 0;
  return ioctl(pipe_end, FIONREAD, &held) == 0 ? held : -1;
}

TEST(NonBlockingStreams, InputThatArrivesLateIsWaitedFor) {
  const std::string input = "1\n1 -3 2\n";
  Stream late_input = Stream::pipe();
  late_input.nonblocking = true;
  Child child(program_launch(late_input));
  // The input is written only once the program, its menu shown, is asleep waiting for it.
  ASSERT_TRUE(child.read_output(output_before_the_menu_reading().size()));
  ASSERT_TRUE(testing_support::eventually([&] { return child.asleep(); }));
  child.write_input_and_end(input);
  const Outcome outcome = child.finish();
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
  const int input_file = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(input_file, 0);
  Launch launch = program_launch(Stream::of(input_file));
  launch.output.nonblocking = true;
  Child child(launch);
  close(input_file);
  // Nothing is read until the program is asleep with the pipe filled: waiting for room.
  const int capacity = fcntl(child.output_pipe(), F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  ASSERT_TRUE(testing_support::eventually(
      [&] { return bytes_held(child.output_pipe()) >= capacity / 2 && child.asleep(); }));
  const Outcome outcome = child.finish();
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(outcome.error_output, "");
  const std::string expected = blocking_run_output(input);
  EXPECT_GT(expected.size(), std::size_t{1} << 20) << "far more than a pipe holds";
  EXPECT_TRUE(outcome.output == expected)
      << outcome.output.size() << " bytes written, " << expected.size() << " expected";
}

// One write to the pipe of standard output fails, some writes into a long run: an error ends the
// program at once with one line naming it and status 1, the output being what the writes before
// it carried; an interruption (EINTR) is written again, and the output is whole.
struct FailingWriteCase {
  const char* name;
  int error;
  const char* reason;  // on standard error, or nullptr for a run that goes on to its end
};

void PrintTo(const FailingWriteCase& c, std::ostream* out) { *out << c.name; }

class FailingWrite : public ::testing::TestWithParam<FailingWriteCase> {};

TEST_P(FailingWrite, EndsTheProgramOrIsWrittenAgain) {
  const FailingWriteCase& c = GetParam();
  std::string input = "1\n";
  for (int i = 0; i < 20'000; ++i) {
    input += "1 -3 2\n";
  }
  testing_support::TemporaryFile file;
  std::ofstream(file.path) << input;
  Launch launch = program_launch(Stream::file(file.path, O_RDONLY));
  launch.environment = testing_support::with_faults(
      launch.environment, {"FAULT_WRITE_NUMBER=3", "FAULT_WRITE_ERRNO=" + std::to_string(c.error)});
  const Outcome outcome = testing_support::run(launch);
  const std::string whole = blocking_run_output(input);
  EXPECT_EQ(outcome.signal, 0);
  if (c.reason == nullptr) {
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(outcome.error_output, "");
    EXPECT_TRUE(outcome.output == whole)
        << outcome.output.size() << " bytes written, " << whole.size() << " expected";
    return;
  }
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.error_output,
            std::string("quadratic: не удалось записать стандартный вывод: ") + c.reason + "\n");
  EXPECT_GT(outcome.output.size(), 0u) << "the writes before the failing one";
  EXPECT_LT(outcome.output.size(), whole.size());
  EXPECT_TRUE(whole.compare(0, outcome.output.size(), outcome.output) == 0)
      << "the output is not the start of the whole run's";
}

const FailingWriteCase failing_write_cases[] = {
    {"io_error", EIO, "Input/output error"},
    {"interrupted", EINTR, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Errors, FailingWrite, ::testing::ValuesIn(failing_write_cases),
                         [](const auto& test) { return std::string(test.param.name); });

struct UnreadableCase {
  const char* name;
  const char* path;  // opened as standard input, or nullptr for none at all
  const char* reason;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

class UnreadableInput : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableInput, EndsWithOneLineOnStandardErrorAndStatusOne) {
  const UnreadableCase& c = GetParam();
  Stream input = Stream::none();
  if (c.path != nullptr) {
    input = Stream::of(open(c.path, O_RDONLY | O_CLOEXEC));
    ASSERT_GE(input.descriptor, 0) << c.path;
  }
  const Outcome outcome = testing_support::run(program_launch(input));
  if (input.descriptor >= 0) {
    close(input.descriptor);
  }
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.error_output,
            std::string("quadratic: не удалось прочитать стандартный ввод: ") + c.reason + "\n");
  // Everything up to the first reading was shown, and its line was not ended as at the end of
  // the input.
  EXPECT_EQ(outcome.output, output_before_the_menu_reading());
}

const UnreadableCase unreadable_cases[] = {
    {"directory", "/", "Is a directory"},
    {"closed_descriptor", nullptr, "Bad file descriptor"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, UnreadableInput, ::testing::ValuesIn(unreadable_cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
