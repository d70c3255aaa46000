// What a terminal emulator of xterm's kind shows after the bytes a program wrote: the characters
// on each row, with the cursor moves, the clearing and the wrapping at the right margin applied.
// Enough of xterm for what a line editor writes. A resize keeps what the rows hold, as xterm
// does, and moves nothing; or, as tmux, VTE and konsole do, wraps each line again at the new
// width, the cursor moving with its character. A combining mark goes into the cell of the
// character before it. Asked where its cursor is (ESC [ 6 n), the model
// keeps the answer a terminal sends, for the test to type.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

enum class Resizing { keeps_rows, wraps_again };

class ScreenModel {
 public:
  ScreenModel(int rows, int columns, Resizing resizing = Resizing::keeps_rows);

  // Applies the bytes, which may end inside an escape sequence or a UTF-8 character.
  void feed(std::string_view bytes);

  void resize(int rows, int columns);

  // Each row as UTF-8, without the blanks at its end.
  [[nodiscard]] std::vector<std::string> rows() const;

  // The lines as written: each row with the rows it wrapped onto, as UTF-8, without the blanks at
  // its end.
  [[nodiscard]] std::vector<std::string> lines() const;

  // The answers to the questions asked since the last call, as a terminal sends them.
  std::string take_answers();

 private:
  void put(char32_t character);
  void line_feed();
  void control_sequence(std::string_view parameters, char final_byte);
  void clear_cells(int row, int from, int to);
  void wrap_again(int rows, int columns);

  // Wide enough for any width the tests resize to; the cells beyond the width stay as they were.
  static constexpr int cell_columns = 256;
  // A cell's character with the combining marks written after it.
  using Cell = std::u32string;
  inline static const Cell blank = U" ";
  std::vector<std::vector<Cell>> cells_;
  // For each row, the width at which it wrapped onto the next one; 0 for a row that ends a line.
  std::vector<int> wrapped_at_;
  Resizing resizing_;
  std::string answers_;
  int columns_;
  int row_ = 0;
  int column_ = 0;
  bool wrap_pending_ = false;
  bool inserting_ = false;
  std::string unfinished_;
};

}  // namespace testing_support
