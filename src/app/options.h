// The command line, read as GNU programs read theirs, by getopt_long: -n or --notebook, -h or
// --help, -V or --version, any unambiguous beginning of a long option, and "--" to end the
// options.
#pragma once

#include <optional>

namespace options {

// How the program starts when the command line asks for no answer of its own.
enum class Start { banner, notebook };

struct CommandLine {
  // The status to end with at once, when the command line was answered.
  std::optional<int> status;
  Start start = Start::banner;
};

// Answers what the arguments ask for: the status is 0 after the usage or the version, 2 after the
// refusal of an argument the program does not know. There is none when there are no arguments,
// only "--", or only -n (--notebook), and the program starts with its banner or its notebook.
CommandLine answer_command_line(int argc, char** argv);

}  // namespace options
