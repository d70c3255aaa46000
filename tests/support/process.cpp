#include "process.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void apply_environment(const Environment& environment) {
  for (const std::string& entry : environment) {
    const auto equals = entry.find('=');
    setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
  }
}

}  // namespace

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

Finished run_with_input_file(const std::vector<std::string>& command, const std::string& input_path,
                             const Environment& environment) {
  int output_pipe[2];
  if (pipe(output_pipe) != 0) {
    fail("pipe");
  }
  const pid_t child = fork();
  if (child < 0) {
    fail("fork");
  }
  if (child == 0) {
    const int input = open(input_path.c_str(), O_RDONLY);
    if (input < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(output_pipe[1], STDOUT_FILENO) < 0) {
      _exit(127);
    }
    close(input);
    close(output_pipe[0]);
    close(output_pipe[1]);
    apply_environment(environment);
    std::vector<char*> arguments;
    for (const std::string& word : command) {
      arguments.push_back(const_cast<char*>(word.c_str()));
    }
    arguments.push_back(nullptr);
    execvp(arguments[0], arguments.data());
    _exit(127);
  }
  close(output_pipe[1]);
  Finished finished;
  char chunk[1 << 16];
  for (;;) {
    const ssize_t count = read(output_pipe[0], chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      break;
    }
    finished.output.append(chunk, static_cast<std::size_t>(count));
  }
  close(output_pipe[0]);
  int status = 0;
  rusage usage = {};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      fail("wait4");
    }
  }
  if (WIFEXITED(status)) {
    finished.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    finished.signal = WTERMSIG(status);
  }
  finished.peak_memory_kib = usage.ru_maxrss;
  return finished;
}

Finished run_with_input(const std::vector<std::string>& command, const std::string& input,
                        const Environment& environment) {
  TemporaryFile file;
  std::ofstream(file.path, std::ios::binary) << input;
  return run_with_input_file(command, file.path, environment);
}

TemporaryFile::TemporaryFile() {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder != nullptr ? folder : "/tmp") + "/quadratic-XXXXXX";
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) {
    fail("mkstemp");
  }
  close(descriptor);
  path = pattern;
}

TemporaryFile::~TemporaryFile() { unlink(path.c_str()); }

std::string convert_codeset(const std::string& text, const char* from, const char* to) {
  iconv_t conversion = iconv_open(to, from);
  if (conversion == reinterpret_cast<iconv_t>(-1)) {
    fail("iconv_open");
  }
  // No character of either codeset takes more than three bytes in the other.
  std::string result(3 * text.size(), '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* out = result.data();
  std::size_t out_left = result.size();
  const std::size_t converted = iconv(conversion, &in, &in_left, &out, &out_left);
  iconv_close(conversion);
  if (converted == static_cast<std::size_t>(-1)) {
    fail(std::string("iconv from ") + from + " to " + to);
  }
  result.resize(result.size() - out_left);
  return result;
}

std::string utf8_to_cp1251(const std::string& utf8) {
  return convert_codeset(utf8, "UTF-8", "CP1251");
}

std::string cp1251_to_utf8(const std::string& cp1251) {
  return convert_codeset(cp1251, "CP1251", "UTF-8");
}

}  // namespace testing_support
