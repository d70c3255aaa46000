// The keys the program has read from the terminal before their reader came: what the line
// editor read while it waited for the terminal to say where its cursor is, a byte that ended a
// key out of its grammar, and what was typed ahead while the terminal still took its own line.
// Whatever reads standard input next takes them first, in their order: the pause, the line
// editor, or a reading of the terminal's own line. They are kept in one store for the process,
// which each of these readers is handed.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace console::platform {

// What KeysTypedAhead::take answers besides a byte (0 to 255): end_of_input_typed for a Ctrl+D
// that was typed while the terminal took its own line, where it ends the input;
// nothing_typed_ahead, no_byte of the key grammar (key_press.h), when nothing is kept.
enum TypedAheadMark : int { nothing_typed_ahead = -1, end_of_input_typed = 256 };

class KeysTypedAhead {
 public:
  // Keeps `bytes` after those kept already.
  void keep(std::string_view bytes);

  // Keeps `byte` before those kept, to be read first.
  void put_back(int byte);

  [[nodiscard]] bool waiting() const { return next_ < keys_.size(); }

  // The first byte kept, end_of_input_typed, or nothing_typed_ahead; taken out.
  int take();

  // The bytes kept, for a reading of the terminal's own line, up to a Ctrl+D among them; the
  // count of them, nothing_typed_ahead when none are kept, or 0 for a Ctrl+D that ends the input
  // there. A Ctrl+D typed ahead ends the input only at the start of a line, as in the terminal's
  // own line, where one within a line hands the line over without a line end.
  long take_for_line(char* buffer, std::size_t size);

  // Notes the bytes that a reading of the terminal's own line took, kept or from the terminal:
  // whether the last of them ended a line.
  void note_line_read(const char* bytes, std::size_t size);

  // Where the terminal takes its own line in `settings`, takes out the lines typed ahead there
  // while the program was busy, and the Ctrl+D among them, before a wait for single keys
  // begins: in single-key settings the terminal hands a Ctrl+D typed before them over as a NUL,
  // the byte that Ctrl+Space sends too. Stops after the first Ctrl+D, leaving what follows for
  // the shell once the program has ended.
  void take_line_mode_typed_ahead(const termios& settings);

  // Notes, once the terminal has its own line back, the keys that were waiting as it got it: the
  // terminal hands them over as one line, which may end without a line end and yet at no Ctrl+D.
  void note_keys_left_for_line_mode();

  // A reading of the terminal's own line has taken those keys itself.
  void forget_keys_left_for_line_mode() { pushed_line_ = 0; }

 private:
  // Bytes, and end_of_input_typed where a Ctrl+D ended the input, from `next_` on.
  std::vector<int> keys_;
  std::size_t next_ = 0;
  // The bytes that the terminal took for one line of its own when it was given its line back
  // with them waiting: a line that ends without a line end, and not at a Ctrl+D.
  std::size_t pushed_line_ = 0;
  // Whether the last byte the readings of the terminal's own line took ended a line.
  bool at_line_start_ = true;
};

// The process's one store of keys typed ahead.
KeysTypedAhead& keys_typed_ahead();

}  // namespace console::platform
