// What the line editor asks of the terminal's kind, beyond whether it serves there (platform.h).
#pragma once

#include <string>

namespace console::platform {

// The bytes that take the cursor `rows` rows up, to the start of that row, and clear the screen
// from there to its end, as the terminal's kind has it done: what a line drawn again in place
// needs first. Only what the kind can do of that.
std::string rows_up_cleared(int rows);

// The same without the clearing: the cursor `rows` rows up, at the start of that row.
std::string rows_up(int rows);

// The columns of the terminal on standard output as it has them now, or 0 when it does not say.
int columns_now();

}  // namespace console::platform
