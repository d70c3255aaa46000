// The keys the program has read from the terminal before their reader came: what the line
// editor read while it waited for the terminal to say where its cursor is, a byte that ended a
// key out of its grammar, and what was typed ahead while the terminal still took its own line.
// Whatever reads standard input next takes them first, in their order: the pause, the line
// editor, or a reading of the terminal's own line.
#pragma once

#include <termios.h>

#include <string_view>

namespace console::platform {

// What take_typed_ahead answers besides a byte (0 to 255): end_of_input_typed for a Ctrl+D that
// was typed while the terminal took its own line, where it ends the input; nothing_typed_ahead,
// no_byte of the key grammar (key_press.h), when nothing is kept.
enum TypedAheadMark : int { nothing_typed_ahead = -1, end_of_input_typed = 256 };

// Keeps `bytes` after those kept already.
void keep_typed_ahead(std::string_view bytes);

// Keeps `byte` before those kept, to be read first.
void put_back_typed_ahead(int byte);

bool typed_ahead_waits();

// The first byte kept, end_of_input_typed, or no_byte; taken out.
int take_typed_ahead();

// Where the terminal takes its own line in `settings`, takes out the lines typed ahead there
// while the program was busy, and the Ctrl+D among them, before a wait for single keys begins:
// in single-key settings the terminal hands a Ctrl+D typed before them over as a NUL, the byte
// that Ctrl+Space sends too. Stops after the first Ctrl+D, leaving what follows for the shell
// once the program has ended.
void take_line_mode_typed_ahead(const termios& settings);

// Notes, once the terminal has its own line back, the keys that were waiting as it got it: the
// terminal hands them over as one line, which may end without a line end and yet at no Ctrl+D.
void note_keys_left_for_line_mode();

// A reading of the terminal's own line has taken those keys itself.
void forget_keys_left_for_line_mode();

}  // namespace console::platform
