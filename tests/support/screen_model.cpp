/*
 * Turns the bytes a program writes to a terminal into the grid of characters its screen would
 * show. feed() cuts the bytes into characters, which put() places at the cursor, and escape
 * sequences, which control_sequence() carries out. They share the cursor, the pending wrap and
 * wrapped_at_, which holds 0 for a row that ends its line and otherwise the number of its columns
 * that run on into the next row. lines() uses those marks to join rows, and wrap_again() to cut
 * the lines anew at another width, so whatever moves or clears rows has to keep wrapped_at_ in
 * step with cells_.
 */
#include "screen_model.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace testing_support {

namespace {

// The first number of a sequence's parameters, or `otherwise` when there is none.
int first_number(std::string_view parameters, int otherwise) {
  const std::size_t end = parameters.find(';');
  const std::string_view first = parameters.substr(0, end);
  // An omitted first parameter, as in ";5", and a private one, as in "?25", both give `otherwise`.
  if (first.empty() || first.front() == '?') {
    return otherwise;
  }
  // atoi needs a terminating zero, which a view into the middle of a sequence lacks, hence the
  // copy.
  return std::atoi(std::string(first).c_str());
}

// Drops everything through the first ";" and reads what is left as a first number: "3;7" gives 7,
// while "3" and "3;" give `otherwise`.
int second_number(std::string_view parameters, int otherwise) {
  const std::size_t separator = parameters.find(';');
  if (separator == std::string_view::npos) {
    return otherwise;
  }
  return first_number(parameters.substr(separator + 1), otherwise);
}

// The reverse of the decoding in feed(): U+0436 becomes 0xC0 | 0x10 and 0x80 | 0x36, the bytes D0
// B6.
void append_utf8(std::string& text, char32_t character) {
  if (character < 0x80) {
    text += static_cast<char>(character);
  } else if (character < 0x800) {
    text += static_cast<char>(0xC0 | character >> 6);
    text += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | character >> 12);
    text += static_cast<char>(0x80 | (character >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (character & 0x3F));
  }
}

// The combining marks the tests type: the diacritical marks and the Cyrillic ones, which take no
// column and go with the character before them.
bool is_combining(char32_t character) {
  return (character >= 0x300 && character <= 0x36F) || (character >= 0x483 && character <= 0x489);
}

// A cell may hold several characters, a letter and the combining marks that put() added to it.
void append_cell(std::string& text, const std::u32string& cell) {
  for (const char32_t character : cell) {
    append_utf8(text, character);
  }
}

}  // namespace

// Each row is cell_columns wide whatever the screen's width, so `columns` must not exceed
// cell_columns. It only bounds the cursor and sets where text wraps.
ScreenModel::ScreenModel(int rows, int columns, Resizing resizing)
    : cells_(static_cast<std::size_t>(rows), std::vector<Cell>(cell_columns, blank)),
      wrapped_at_(static_cast<std::size_t>(rows), 0),
      resizing_(resizing),
      columns_(columns) {}

void ScreenModel::resize(int rows, int columns) {
  if (resizing_ == Resizing::wraps_again) {
    wrap_again(rows, columns);
    return;
  }
  // Without wrapping again, rows come and go at the bottom, and text right of a narrower width
  // stays in its cells.
  wrapped_at_.resize(static_cast<std::size_t>(rows), 0);
  cells_.resize(static_cast<std::size_t>(rows), std::vector<Cell>(cell_columns, blank));
  columns_ = columns;
  row_ = std::min(row_, rows - 1);
  column_ = std::min(column_, columns - 1);
  wrap_pending_ = false;
}

// The lines are cut at the new width; the rows past the cursor's that nothing is on go first when
// they do not all fit, then those at the top.
void ScreenModel::wrap_again(int rows, int columns) {
  // The last element is the line still being gathered: a wrapped row leaves it open, and a row
  // that ends its line opens the next.
  std::vector<std::vector<Cell>> lines(1);
  std::size_t cursor_line = 0;
  std::size_t cursor_offset = 0;
  for (std::size_t row = 0; row < cells_.size(); ++row) {
    auto& line = lines.back();
    if (static_cast<int>(row) == row_) {
      cursor_line = lines.size() - 1;
      // The cursor is remembered as a distance into its line: column 3 of the second row of a line
      // wrapped at 10 is 13. At a new width of 8 that becomes the line's second row, column 13 % 8
      // = 5.
      cursor_offset = line.size() + static_cast<std::size_t>(column_);
    }
    const auto& cells = cells_[row];
    if (wrapped_at_[row] > 0) {
      // A wrapped row counts in full, blanks included, or words parted by spaces at the edge would
      // run together.
      line.insert(line.end(), cells.begin(), cells.begin() + wrapped_at_[row]);
      continue;
    }
    // Blanks after the last character are not part of the line; for an empty row, last.base() is
    // begin() and nothing is added.
    const auto last =
        std::find_if(cells.rbegin(), cells.rend(), [](const Cell& c) { return c != blank; });
    line.insert(line.end(), cells.begin(), last.base());
    lines.emplace_back();
  }
  // The row that ended the last line opened one more, which nothing fills.
  lines.pop_back();
  // The cursor may stand to the right of the text, so its line is filled with blanks up to it.
  lines[cursor_line].resize(std::max(lines[cursor_line].size(), cursor_offset), blank);
  const auto width = static_cast<std::size_t>(columns);
  cells_.clear();
  wrapped_at_.clear();
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const auto& line = lines[index];
    // Rounded up, 17 cells at width 8 take (17 + 7) / 8 = 3 rows; an empty line still takes one.
    std::size_t pieces = std::max<std::size_t>((line.size() + width - 1) / width, 1);
    if (index == cursor_line) {
      // A cursor just past a full row needs a row of its own: offset 16 at width 8 is on the
      // third, though 16 cells fill only two.
      pieces = std::max(pieces, cursor_offset / width + 1);
      row_ = static_cast<int>(cells_.size() + cursor_offset / width);
      column_ = static_cast<int>(cursor_offset % width);
    }
    for (std::size_t piece = 0; piece < pieces; ++piece) {
      std::vector<Cell> cells(cell_columns, blank);
      const std::size_t from = std::min(piece * width, line.size());
      const std::size_t to = std::min(from + width, line.size());
      std::copy(line.begin() + static_cast<long>(from), line.begin() + static_cast<long>(to),
                cells.begin());
      cells_.push_back(cells);
      wrapped_at_.push_back(piece + 1 < pieces ? columns : 0);
    }
  }
  const auto wanted = static_cast<std::size_t>(rows);
  while (cells_.size() > wanted && static_cast<int>(cells_.size()) - 1 > row_ &&
         std::all_of(cells_.back().begin(), cells_.back().end(),
                     [](const Cell& c) { return c == blank; })) {
    cells_.pop_back();
    wrapped_at_.pop_back();
  }
  while (cells_.size() > wanted) {
    cells_.erase(cells_.begin());
    wrapped_at_.erase(wrapped_at_.begin());
    --row_;
  }
  cells_.resize(wanted, std::vector<Cell>(cell_columns, blank));
  wrapped_at_.resize(wanted, 0);
  columns_ = columns;
  wrap_pending_ = false;
}

// Clears the columns from `from` up to but not including `to`. The wrap mark is left to the
// caller.
void ScreenModel::clear_cells(int row, int from, int to) {
  auto& cells = cells_[static_cast<std::size_t>(row)];
  std::fill(cells.begin() + from, cells.begin() + to, blank);
}

// On the last row the cursor stays and the screen scrolls: the top row is lost and a blank one
// comes in below. The column is unchanged either way.
void ScreenModel::line_feed() {
  if (row_ + 1 < static_cast<int>(cells_.size())) {
    ++row_;
    return;
  }
  cells_.erase(cells_.begin());
  cells_.emplace_back(cell_columns, blank);
  wrapped_at_.erase(wrapped_at_.begin());
  wrapped_at_.push_back(0);
}

void ScreenModel::put(char32_t character) {
  if (is_combining(character)) {
    // While a wrap is pending the cursor still stands on the character just written, otherwise one
    // past it. A mark at column 0 has nothing to join and is dropped.
    const int before = wrap_pending_ ? column_ : column_ - 1;
    if (before >= 0) {
      cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(before)] += character;
    }
    return;
  }
  // Filling the last column only sets wrap_pending_; the next character makes the wrap. A line
  // exactly as wide as the screen, ended by "\r\n", thus leaves no empty row after it.
  if (wrap_pending_) {
    wrap_pending_ = false;
    column_ = 0;
    // Marked before line_feed(), which may scroll this row up and leave row_ on the new one.
    wrapped_at_[static_cast<std::size_t>(row_)] = columns_;
    line_feed();
  }
  auto& cells = cells_[static_cast<std::size_t>(row_)];
  if (inserting_) {
    cells.insert(cells.begin() + column_, Cell(1, character));
    // Cuts off the cell pushed past the end, so that the row stays cell_columns wide.
    cells.resize(cell_columns);
  } else {
    cells[static_cast<std::size_t>(column_)] = Cell(1, character);
  }
  if (column_ + 1 == columns_) {
    wrap_pending_ = true;
  } else {
    ++column_;
  }
}

void ScreenModel::control_sequence(std::string_view parameters, char final_byte) {
  // A missing count and 0 both mean 1.
  const int count = std::max(first_number(parameters, 1), 1);
  const int last_row = static_cast<int>(cells_.size()) - 1;
  // "m" changes only the look of text, so a pending wrap outlasts it.
  if (final_byte != 'm') {
    wrap_pending_ = false;
  }
  switch (final_byte) {
    case 'A':
      row_ = std::max(row_ - count, 0);
      break;
    case 'B':
      row_ = std::min(row_ + count, last_row);
      break;
    case 'C':
      column_ = std::min(column_ + count, columns_ - 1);
      break;
    case 'D':
      column_ = std::max(column_ - count, 0);
      break;
    case 'G':
      column_ = std::min(count - 1, columns_ - 1);
      break;
    case 'H':
      row_ = std::min(count - 1, last_row);
      // Positions count from 1: "5;10H" goes to row_ 4 and column_ 9, and a bare "H" to the top
      // left corner.
      column_ = std::min(std::max(second_number(parameters, 1), 1) - 1, columns_ - 1);
      break;
    case 'J':
      // Read again with 0 as the default, since `count` is never below 1. 0 clears from the cursor
      // to the end of the screen, 2 all of it; the cursor stays.
      if (first_number(parameters, 0) == 0) {
        clear_cells(row_, column_, cell_columns);
        wrapped_at_[static_cast<std::size_t>(row_)] = 0;
        for (int row = row_ + 1; row <= last_row; ++row) {
          clear_cells(row, 0, cell_columns);
          wrapped_at_[static_cast<std::size_t>(row)] = 0;
        }
      } else if (first_number(parameters, 0) == 2) {
        for (int row = 0; row <= last_row; ++row) {
          clear_cells(row, 0, cell_columns);
          wrapped_at_[static_cast<std::size_t>(row)] = 0;
        }
      }
      break;
    case 'K':
      clear_cells(row_, column_, cell_columns);
      // With its end cleared, the row no longer runs on into the next.
      wrapped_at_[static_cast<std::size_t>(row_)] = 0;
      break;
    case 'n':
      if (parameters == "6") {
        // The cursor's position, counted from 1, kept until take_answers() collects it.
        answers_ += "\x1b[" + std::to_string(row_ + 1) + ";" + std::to_string(column_ + 1) + "R";
      }
      break;
    case 'P': {
      auto& cells = cells_[static_cast<std::size_t>(row_)];
      // Bounded so that the erasure stops at the row's end; the cells after it move left and
      // blanks fill the right.
      const int erased = std::min(count, cell_columns - column_);
      cells.erase(cells.begin() + column_, cells.begin() + column_ + erased);
      cells.resize(cell_columns, blank);
      break;
    }
    case '@': {
      auto& cells = cells_[static_cast<std::size_t>(row_)];
      cells.insert(cells.begin() + column_, static_cast<std::size_t>(count), blank);
      cells.resize(cell_columns);
      break;
    }
    case 'h':
    case 'l':
      if (parameters == "4") {
        inserting_ = final_byte == 'h';
      }
      break;
    default:
      break;
  }
}

void ScreenModel::feed(std::string_view bytes) {
  // A write may end inside a sequence or a character; what was left over then goes before the new
  // bytes.
  std::string text = unfinished_ + std::string(bytes);
  unfinished_.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == 0x1B) {
      if (at + 1 >= text.size()) {
        // Each of these breaks leaves `at` on the first byte of the incomplete piece, so that all
        // of it is kept for the next call.
        break;
      }
      if (text[at + 1] != '[') {
        // ESC = and ESC > (the keypad's modes), and the like: nothing on the screen.
        at += 2;
        continue;
      }
      std::size_t end = at + 2;
      // Parameters run up to the final byte, 0x40 to 0x7E: "\x1b[5;10H" gives "5;10" and "H".
      while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E)) {
        ++end;
      }
      if (end == text.size()) {
        break;
      }
      control_sequence(std::string_view(text).substr(at + 2, end - at - 2), text[end]);
      at = end + 1;
      continue;
    }
    if (byte < 0x20) {
      if (byte == '\r') {
        column_ = 0;
        wrap_pending_ = false;
      } else if (byte == '\n') {
        line_feed();
        wrap_pending_ = false;
      } else if (byte == '\b' && column_ > 0) {
        --column_;
        wrap_pending_ = false;
      }
      ++at;
      continue;
    }
    const std::size_t size = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    if (at + size > text.size()) {
      break;
    }
    // The mask keeps the lead byte's own bits: for D0 B6, 0xD0 & 0x1F is 0x10, and 0x10 << 6 |
    // 0x36 is U+0436.
    char32_t character = size == 1 ? byte : byte & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i) {
      character = character << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    put(character);
    at += size;
  }
  unfinished_ = text.substr(at);
}

std::vector<std::string> ScreenModel::lines() const {
  std::vector<std::string> shown;
  std::string line;
  for (std::size_t row = 0; row < cells_.size(); ++row) {
    const auto& cells = cells_[row];
    // A wrapped row gives only the columns it had when it wrapped, blanks included; trimming waits
    // for the row that ends the line.
    const int end = wrapped_at_[row] > 0 ? wrapped_at_[row] : cell_columns;
    for (int column = 0; column < end; ++column) {
      append_cell(line, cells[static_cast<std::size_t>(column)]);
    }
    if (wrapped_at_[row] == 0) {
      // On an all-blank line find_last_not_of gives npos, and npos + 1 is 0, so everything is
      // erased.
      line.erase(line.find_last_not_of(' ') + 1);
      shown.push_back(line);
      line.clear();
    }
  }
  return shown;
}

std::string ScreenModel::take_answers() {
  std::string answers;
  answers.swap(answers_);
  return answers;
}

// Unlike lines(), gives one string for each row of the screen, with wrapped rows left apart.
std::vector<std::string> ScreenModel::rows() const {
  std::vector<std::string> shown;
  for (const auto& cells : cells_) {
    std::string row;
    for (const Cell& cell : cells) {
      append_cell(row, cell);
    }
    row.erase(row.find_last_not_of(' ') + 1);
    shown.push_back(row);
  }
  return shown;
}

}  // namespace testing_support
