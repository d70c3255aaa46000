// The program under inputs built to exhaust it, and with a standard output that cannot be written:
// its memory stays bounded however long it runs, and output it cannot write ends it at once
// instead of letting it read on.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "process.h"

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

using testing_support::Outcome;
using testing_support::TemporaryFile;

// Where the child's standard output goes.
enum class Output {
  null_device,
  full_disk,         // /dev/full: every write fails with ENOSPC
  closed,            // no standard output at all
  small_file_limit,  // a file that may not grow beyond a few kilobytes, as a disk filling up
  pipe_closed_at_start,
  pipe_closed_after_first_kilobytes,
};

constexpr rlim_t file_limit_bytes = 4096;

// Where the child's standard output goes, and the limits that come with it.
void connect_output(Output output, const std::string& file, int reader_gone,
                    testing_support::Launch& launch) {
  using testing_support::Stream;
  switch (output) {
    case Output::null_device:
      launch.output = Stream::file("/dev/null", O_WRONLY);
      break;
    case Output::full_disk:
      launch.output = Stream::file("/dev/full", O_WRONLY);
      break;
    case Output::closed:
      launch.output = Stream::none();
      break;
    case Output::small_file_limit:
      launch.output = Stream::file(file, O_WRONLY | O_TRUNC);
      launch.file_size_limit = file_limit_bytes;
      // Ignored, the signal of a file grown too far leaves a plain failing write, as on a full
      // disk.
      launch.ignored_signals = {SIGXFSZ};
      break;
    case Output::pipe_closed_at_start:
      launch.output = Stream::of(reader_gone);
      break;
    case Output::pipe_closed_after_first_kilobytes:
      launch.output = Stream::pipe();
      break;
  }
}

// Runs the program with its standard input read from `input_path`. The parent keeps the input
// open, sharing its offset with the child, so that `input_taken` tells how far the child read.
// Nothing the child writes is kept by the test process, but the first kilobytes of a pipe it
// closes: that keeps this process small, as its memory at the fork counts in the child's peak.
Outcome run_program(const std::string& input_path, Output output, off_t* input_taken = nullptr,
                    const std::vector<std::string>& arguments = {}) {
  const int input = open(input_path.c_str(), O_RDONLY | O_CLOEXEC);
  // For a pipe whose reader is closed before the child exists, so that no write of the child
  // ever finds a reader.
  int reader_gone[2] = {-1, -1};
  if (input < 0 || (output == Output::pipe_closed_at_start && pipe2(reader_gone, O_CLOEXEC) != 0)) {
    ADD_FAILURE() << "cannot prepare the child: " << std::strerror(errno);
    return {};
  }
  if (reader_gone[0] >= 0) {
    close(reader_gone[0]);
  }
  TemporaryFile output_file;
  std::vector<std::string> command = {QUADRATIC_PROGRAM};
  command.insert(command.end(), arguments.begin(), arguments.end());
  testing_support::Launch launch(command);
  launch.input = testing_support::Stream::of(input);
  launch.error = testing_support::Stream::pipe();
  connect_output(output, output_file.path, reader_gone[1], launch);
  testing_support::Child child(launch);
  if (reader_gone[1] >= 0) {
    close(reader_gone[1]);
  }
  if (output == Output::pipe_closed_after_first_kilobytes) {
    // Some cycles into the run.
    child.read_output(4096);
    child.close_output();
  }
  const Outcome outcome = child.finish();
  if (input_taken != nullptr) {
    *input_taken = lseek(input, 0, SEEK_CUR);
  }
  close(input);
  return outcome;
}

// An input made of a head, a piece repeated many times, and a tail.
struct LongInput {
  const char* name;
  std::string head;
  std::string piece;
  std::size_t times;
  std::string tail;
  std::vector<std::string> arguments = {};
};

// Writes the input a block at a time, so that not even the test holds all of it.
void write_input(const std::string& path, const LongInput& input, std::size_t times) {
  constexpr std::size_t block_size = 1 << 20;
  const std::size_t pieces_a_block = std::max<std::size_t>(1, block_size / input.piece.size());
  std::string block;
  for (std::size_t i = 0; i < std::min(times, pieces_a_block); ++i) {
    block += input.piece;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(input.head.data(), 1, input.head.size(), file);
  for (std::size_t left = times; left > 0;) {
    const std::size_t pieces = std::min(left, pieces_a_block);
    std::fwrite(block.data(), 1, pieces * input.piece.size(), file);
    left -= pieces;
  }
  std::fwrite(input.tail.data(), 1, input.tail.size(), file);
  const bool written = std::ferror(file) == 0;
  ASSERT_TRUE(std::fclose(file) == 0 && written) << path;
}

void PrintTo(const LongInput& input, std::ostream* out) { *out << input.name; }

// How much more a long run may take at its peak than a run of a single cycle.
constexpr long peak_memory_growth_kib = 2048;

class BoundedMemory : public ::testing::TestWithParam<LongInput> {};

TEST_P(BoundedMemory, LongRunPeaksNearASingleCycle) {
#ifdef UNDER_ADDRESS_SANITIZER
  GTEST_SKIP() << "AddressSanitizer's shadow memory and quarantine make peak memory meaningless";
#endif
  const LongInput& input = GetParam();
  // Both inputs are written before either run, so that the test process is the same at both
  // forks.
  TemporaryFile single_input;
  TemporaryFile long_input;
  ASSERT_NO_FATAL_FAILURE(write_input(single_input.path, input, 1));
  ASSERT_NO_FATAL_FAILURE(write_input(long_input.path, input, input.times));
  const Outcome single =
      run_program(single_input.path, Output::null_device, nullptr, input.arguments);
  const Outcome long_run =
      run_program(long_input.path, Output::null_device, nullptr, input.arguments);
  for (const Outcome* outcome : {&single, &long_run}) {
    EXPECT_EQ(outcome->exit_status, 0);
    EXPECT_EQ(outcome->signal, 0);
    EXPECT_EQ(outcome->error_output, "");
  }
  EXPECT_LE(long_run.peak_memory_kib, single.peak_memory_kib + peak_memory_growth_kib)
      << "a single cycle peaks at " << single.peak_memory_kib << " KiB";
}

const LongInput long_inputs[] = {
    {"RejectedA", "1\n", "0\n", 200'000, ""},
    {"MenuChoicesNamingNoMode", "", "7\n", 200'000, ""},
    {"HundredMillionDigitsAtAPrompt", "1\n", "1234567890", 10'000'000, "\n"},
    {"HundredMegabytesOfBlanksBeforeANumber", "1\n", " \n", 50'000'000, "1 2 1\n"},
    // The notebook keeps only the beginning of a word, and drops the rest of a line as it goes;
    // 2,000 equations on a line end within the child's deadline under emulation too.
    {"NotebookHundredMillionDigitsInAWord",
     "",
     "1234567890",
     10'000'000,
     "\n1 2 1\n",
     {"--notebook"}},
    {"NotebookHundredMegabytesOfWordsOnALine", "", "x ", 50'000'000, "\n1 2 1\n", {"--notebook"}},
    {"NotebookEquationsOnALine", "", "1 -3 2 ", 2'000, "\n", {"--notebook"}},
};

INSTANTIATE_TEST_SUITE_P(Inputs, BoundedMemory, ::testing::ValuesIn(long_inputs),
                         [](const auto& test) { return std::string(test.param.name); });

// Many cycles of the answer-only mode: far more output than any buffer or pipe holds.
const LongInput many_cycles = {"ManyCycles", "1\n", "1 -3 2\n", 100'000, ""};

off_t many_cycles_size() {
  return static_cast<off_t>(many_cycles.head.size() + many_cycles.piece.size() * many_cycles.times);
}

struct UnwritableCase {
  const char* name;
  Output output;
  bool fails_at_first_line;  // and so before the program has read anything
};

// Runs the many cycles with an output that fails, and checks that the program read no further
// than the failure: nothing when its first line fails, and never the whole input.
Outcome run_until_output_fails(const UnwritableCase& c) {
  TemporaryFile input;
  write_input(input.path, many_cycles, many_cycles.times);
  if (::testing::Test::HasFatalFailure()) {
    return {};
  }
  off_t input_taken = 0;
  const Outcome outcome = run_program(input.path, c.output, &input_taken);
  if (c.fails_at_first_line) {
    EXPECT_EQ(input_taken, 0);
  } else {
    EXPECT_GT(input_taken, 0);
    EXPECT_LT(input_taken, many_cycles_size());
  }
  return outcome;
}

// Names the case in test reports, instead of dumping its bytes.
void PrintTo(const UnwritableCase& c, std::ostream* out) { *out << c.name; }

std::string case_name(const ::testing::TestParamInfo<UnwritableCase>& test) {
  return test.param.name;
}

class UnwritableOutput : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableOutput, EndsWithOneLineOnStandardError) {
  const Outcome outcome = run_until_output_fails(GetParam());
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_NE(outcome.exit_status, 0);
  const std::string& error = outcome.error_output;
  EXPECT_EQ(error.rfind("quadratic: не удалось записать стандартный вывод: ", 0), 0u) << error;
  ASSERT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  EXPECT_EQ(error.back(), '\n') << error;
}

const UnwritableCase unwritable_cases[] = {
    {"FullDisk", Output::full_disk, true},
    {"ClosedDescriptor", Output::closed, true},
    {"DiskFillingUpDuringTheRun", Output::small_file_limit, false},
};

INSTANTIATE_TEST_SUITE_P(Outputs, UnwritableOutput, ::testing::ValuesIn(unwritable_cases),
                         case_name);

class ClosedPipe : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(ClosedPipe, EndsTheProgramWithSigpipe) {
  const Outcome outcome = run_until_output_fails(GetParam());
  EXPECT_EQ(outcome.signal, SIGPIPE);
  EXPECT_EQ(outcome.error_output, "");
}

const UnwritableCase closed_pipe_cases[] = {
    {"BeforeTheFirstLine", Output::pipe_closed_at_start, true},
    {"AfterTheFirstKilobytes", Output::pipe_closed_after_first_kilobytes, false},
};

INSTANTIATE_TEST_SUITE_P(Readers, ClosedPipe, ::testing::ValuesIn(closed_pipe_cases), case_name);

}  // namespace
