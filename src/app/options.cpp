// The command line's answers: the usage, the version, and one line on standard error for
// anything else, which says what is wrong with it; or the notebook to start. getopt_long is
// glibc's on Linux and mingw-w64's on Windows.
#include "options.h"

#include <getopt.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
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

// In Russian, as the usage is, whatever the locale: every text of the program is.
void show_version() {
  message_line("quadratic " QUADRATIC_VERSION ""_cp1251);
  message_line("Copyright (C) 2026 The quadratic developers"_cp1251);
  message_line("Лицензия: Expat, которую SPDX называет MIT."_cp1251);
  message_line("Программу можно свободно использовать, копировать, изменять и передавать."_cp1251);
  message_line("НИКАКИХ ГАРАНТИЙ нет, насколько это допускает закон."_cp1251);
}

constexpr std::string_view help_pointer = "»; справка: quadratic --help"_cp1251;

int refuse_unknown(std::string_view argument) {
  console::error_line({"quadratic: неизвестный параметр «"_cp1251, argument, help_pointer});
  return usage_error;
}

// `argument` is the long option `name`, or a beginning of it, with "=" and a value. The name is
// ASCII, and so the same in Windows-1251.
int refuse_value(std::string_view name, std::string_view argument) {
  const std::string_view option_is = "quadratic: параметр --"_cp1251;
  const std::string_view takes_none = " не принимает значения: «"_cp1251;
  const std::string refusal = std::string(option_is) + std::string(name) + std::string(takes_none);
  console::error_line({refusal, argument, help_pointer});
  return usage_error;
}

// Whether a shell takes `name` after "<" as it stands, with no quotes, in sh and in cmd.exe alike.
bool needs_no_quotes(std::string_view name) {
  constexpr std::string_view plain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._/+:@-";
  return !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
    return static_cast<unsigned char>(c) >= 0x80 || plain.find(c) != std::string_view::npos;
  });
}

// The program reads no file: one named on the command line is meant for standard input, most
// likely, and the refusal says how it is given there, with the options given.
int refuse_operand(std::string_view operand, bool notebook) {
  std::error_code unknown;
  if (needs_no_quotes(operand) && std::filesystem::is_regular_file(operand, unknown)) {
    console::error_line({"quadratic: лишний аргумент «"_cp1251, operand,
                         notebook ? "»; файл подаётся на ввод так: quadratic -n < "_cp1251
                                  : "»; файл подаётся на ввод так: quadratic < "_cp1251,
                         operand});
  } else {
    console::error_line({"quadratic: лишний аргумент «"_cp1251, operand, help_pointer});
  }
  return usage_error;
}

// getopt_long has found `argument` wrong: an option it does not know, or a long option given a
// value, whose letter it leaves in optopt.
int refuse_option(std::string_view argument) {
  if (argument.starts_with("--") && optopt != 0) {
    for (const option& known : long_options) {
      if (known.val == optopt) {
        return refuse_value(known.name, argument);
      }
    }
  }
  return refuse_unknown(argument);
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
      return {refuse_option(arguments[static_cast<std::size_t>(current)])};
    }
    if (found == 'n') {
      notebook = true;
    } else if (request == Request::start) {
      request = found == 'h' ? Request::help : Request::version;
    }
  }
  if (optind < argc) {
    return {refuse_operand(arguments[static_cast<std::size_t>(optind)], notebook)};
  }
  if (request == Request::start) {
    return {std::nullopt, notebook ? Start::notebook : Start::banner};
  }
  return answer(request);
}

}  // namespace options
