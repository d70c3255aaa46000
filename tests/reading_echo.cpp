// Reads standard input with the console's readings until the input ends, writing each value
// read on a line of its own: numbers by default, integers with the argument "integer".
#include <cstdint>
#include <cstring>

#include "console.h"

int main(int argc, char** argv) {
  const bool integers = argc > 1 && std::strcmp(argv[1], "integer") == 0;
  console::locale_step();
  for (;;) {
    if (integers) {
      std::int32_t value = -7;
      console::read_integer(value);
      console::write_integer(value);
    } else {
      float value = -7;
      console::read_number(value);
      console::write_number(value);
    }
    console::line_end();
  }
}
