// The command line's answers: the usage, the version, and one line on standard error for
// anything else; or the notebook to start. getopt_long is glibc's on Linux and mingw-w64's on
// Windows.
#include "options.h"

#include <getopt.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"

using console::operator""_cp1251;
using console::message_line;

namespace options {

namespace {

// The status of a command line the program does not know, as usage errors have it.
constexpr int usage_error = 2;

enum class Request { start, help, version };

const option long_options[] = {
    {"notebook", no_argument, nullptr, 'n'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// "+": the first argument that is no option ends the options as "--" does, and is refused as
// every operand is; getopt_long then reads the arguments in their order, without moving any.
constexpr char short_options[] = "+nhV";

void show_help() {
  message_line("Использование: quadratic [--notebook | --help | --version]"_cp1251);
  message_line("Решает квадратные уравнения a*x^2+b*x+c=0 через дискриминант."_cp1251);
  message_line("Без параметров программа начинает работу с приветствия, затем предлагает"_cp1251);
  message_line("выбрать режим: только ответ или ответ с решением."_cp1251);
  message_line(""_cp1251);
  message_line("  -n, --notebook  школьная тетрадь: решать уравнения точно, по шагам;"_cp1251);
  message_line("                  коэффициенты - целые, десятичные с запятой или точкой"_cp1251);
  message_line("                  (2,5 или 2.5, 1e-3) и дроби (1/3)"_cp1251);
  message_line("  -h, --help      вывести эту справку и выйти"_cp1251);
  message_line("  -V, --version   вывести сведения о версии и выйти"_cp1251);
  message_line(""_cp1251);
  const std::string_view manual_is = "Подробное описание: "_cp1251;
  message_line(std::string(manual_is) + std::string(console::manual_reference()));
}

void show_version() {
  message_line("quadratic " QUADRATIC_VERSION ""_cp1251);
  message_line("Copyright (C) 2026 The quadratic developers"_cp1251);
  message_line("Licence: the Expat licence, which SPDX calls MIT."_cp1251);
  message_line("You are free to use, copy, change and give away this program."_cp1251);
  message_line("There is NO WARRANTY, to the extent permitted by law."_cp1251);
}

int refuse(std::string_view argument) {
  console::error_line("quadratic: неизвестный параметр «"_cp1251, argument,
                      "»; справка: quadratic --help"_cp1251);
  return usage_error;
}

// The arguments as getopt_long is to read them, ended by a null pointer as argv is: the system's
// own way to ask for the usage ("/?" on Windows) is --help, up to the "--" that ends the options.
std::vector<char*> with_help_switches(int argc, char** argv) {
  static char help[] = "--help";
  std::vector<char*> arguments(argv, argv + argc);
  for (std::size_t i = 1; i < arguments.size() && std::string_view(arguments[i]) != "--"; ++i) {
    if (console::is_help_switch(arguments[i])) {
      arguments[i] = help;
    }
  }
  arguments.push_back(nullptr);
  return arguments;
}

CommandLine answer(Request request) {
  if (request == Request::help) {
    show_help();
  } else {
    show_version();
  }
  return {EXIT_SUCCESS};
}

}  // namespace

// Every argument is read before anything is answered: one the program does not know is refused
// even after --help. Otherwise the first of --help and --version decides, with --notebook or
// without it, as a GNU program answers --help whatever else it is given; --notebook alone starts
// the notebook.
CommandLine answer_command_line(int argc, char** argv) {
  // A program may be started with no name in argv at all, and so with argc 0.
  if (argc <= 1) {
    return {};
  }
  std::vector<char*> arguments = with_help_switches(argc, argv);
  // getopt_long's own complaints are English; the refusal is the program's.
  opterr = 0;
  Request request = Request::start;
  bool notebook = false;
  for (;;) {
    // Without moving arguments, getopt_long reads from the one at optind, a cluster of short
    // options such as -hx included, until it has read all of it.
    const int current = optind;
    const int found = getopt_long(argc, arguments.data(), short_options, long_options, nullptr);
    if (found == -1) {
      break;
    }
    if (found == '?') {
      return {refuse(arguments[static_cast<std::size_t>(current)])};
    }
    if (found == 'n') {
      notebook = true;
    } else if (request == Request::start) {
      request = found == 'h' ? Request::help : Request::version;
    }
  }
  if (optind < argc) {
    return {refuse(arguments[static_cast<std::size_t>(optind)])};
  }
  if (request == Request::start) {
    return {std::nullopt, notebook ? Start::notebook : Start::banner};
  }
  return answer(request);
}

}  // namespace options
