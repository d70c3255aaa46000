// The command line, read as GNU programs read theirs, by getopt_long: -h or --help, -V or
// --version, any unambiguous beginning of a long option, and "--" to end the options.
#pragma once

#include <optional>

namespace options {

// Answers what the arguments ask for and returns the status to end with: 0 after the usage or
// the version, 2 after the refusal of an argument the program does not know. Nothing when there
// are no arguments, or only "--", and the program starts as usual.
std::optional<int> answer_command_line(int argc, char** argv);

}  // namespace options
