// The whole program fed arbitrary bytes as its standard input. Whatever they are, it ends (at
// the end of the input, or when the menu's 0 closes it) with status 0, and every cycle of its
// output waits for input: no crash, hang, leak or undefined behaviour on the way.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "fuzz_platform.h"
#include "restart.h"

// src/app/main.cpp, compiled with its main renamed so that libFuzzer's own main can drive it.
int quadratic_main(int argc, char** argv);

namespace {

int run_program() {
  try {
    // The program as a person starts it: its name and no argument.
    char name[] = "quadratic";
    char* arguments[] = {name, nullptr};
    return quadratic_main(1, arguments);
  } catch (const fuzz_platform::ProgramEnded& ended) {
    fuzz::check(fuzz_platform::input_ended(), "the program ends only at the end of its input");
    fuzz::check(fuzz_platform::output_ends_line(), "the end of input ends the last line");
    return ended.status;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_platform::start_run(data, size);
  console::restart();
  const int status = run_program();
  fuzz::check(status == 0, "the program ends with status 0");
  return 0;
}
