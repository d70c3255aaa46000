// Where the line editor's line stands on the screen after a resize, worked out from the widths,
// the cursor's offset from the prompt's start and what the terminal answers when asked where its
// cursor is: pure functions, apart from the terminal.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string_view>

namespace console::platform {

// What a terminal does with the rows of a wrapped line when its width changes: xterm and the
// Linux console keep them as they were; tmux, VTE, konsole and kitty wrap the line again at the
// new width, the cursor moving with its character. Unknown until a resize has told.
enum class Resizing { unknown, keeps_rows, wraps_again };

// The rows from the cursor's up to the prompt's on a terminal of each kind, `offset` columns
// from the prompt's start, after a resize from `drawn_at` columns to `now`.
struct RowsUp {
  int kept;
  int wrapped_again;
};

inline RowsUp rows_up_by_kind(int offset, int drawn_at, int now) {
  if (drawn_at <= 0 || now <= 0) {
    return {0, 0};
  }
  return {offset / drawn_at, offset / now};
}

// The rows up to the prompt once the terminal has told its cursor's column (-1 when it did
// not), learning into `learned` what kind of terminal it is where only one kind puts the cursor
// there. Where neither or both do, the kind learned at an earlier resize decides; unknown, the
// fewer rows of the two: on a terminal that was widened and kept its rows, or one that was
// narrowed and wrapped again, that leaves the first rows of the line as they were above its new
// drawing; the more rows would clear rows above the prompt that hold what the program wrote
// before, which nobody could read again, while the copy left is the program's own line, with the
// whole line drawn below it.
inline int rows_up_to_prompt(int offset, int drawn_at, int now, int column, Resizing& learned) {
  const RowsUp rows = rows_up_by_kind(offset, drawn_at, now);
  if (rows.kept == rows.wrapped_again) {
    return rows.kept;
  }
  const bool column_if_kept = column == std::min(offset % drawn_at, now - 1);
  const bool column_if_wrapped_again = column == offset % now;
  if (column_if_kept != column_if_wrapped_again) {
    learned = column_if_kept ? Resizing::keeps_rows : Resizing::wraps_again;
  }
  if (column_if_kept && !column_if_wrapped_again) {
    return rows.kept;
  }
  if (column_if_wrapped_again && !column_if_kept) {
    return rows.wrapped_again;
  }
  if (learned != Resizing::unknown) {
    return learned == Resizing::keeps_rows ? rows.kept : rows.wrapped_again;
  }
  return std::min(rows.kept, rows.wrapped_again);
}

// The rows below the first that the cursor stands on after `columns` columns were written from
// the start of a row `width` wide. A text that ends at the right margin leaves the cursor on its
// last row, the wrap pending until the next character is written.
inline int rows_written_over(int columns, int width) {
  if (width <= 0 || columns <= 0) {
    return 0;
  }
  return columns % width == 0 ? columns / width - 1 : columns / width;
}

// Whether `columns` written from the start of a row end at the right margin, the wrap pending.
inline bool ends_at_the_margin(int columns, int width) {
  return width > 0 && columns > 0 && columns % width == 0;
}

// Where the digits that end just before `end` in `bytes` begin: `end` itself when there are none.
inline std::size_t digits_start(std::string_view bytes, std::size_t end) {
  while (end > 0 && bytes[end - 1] >= '0' && bytes[end - 1] <= '9') {
    --end;
  }
  return end;
}

// The column of a cursor position report, ESC [ row ; column R, that ends `bytes`, counted from
// 0, with `report_start` where it begins; -1 when `bytes` end otherwise. The report is walked
// byte by byte from its end, with no search through the bytes before it and no copy.
inline int reported_column(std::string_view bytes, std::size_t& report_start) {
  if (bytes.empty() || bytes.back() != 'R') {
    return -1;
  }
  const std::size_t column_end = bytes.size() - 1;
  const std::size_t column_start = digits_start(bytes, column_end);
  if (column_start == column_end || column_start == 0 || bytes[column_start - 1] != ';') {
    return -1;
  }
  const std::size_t row_end = column_start - 1;
  const std::size_t row_start = digits_start(bytes, row_end);
  if (row_start == row_end || row_start < 2 || bytes[row_start - 1] != '[' ||
      bytes[row_start - 2] != '\x1b') {
    return -1;
  }
  int column = 0;
  for (std::size_t at = column_start; at < column_end; ++at) {
    const int digit = bytes[at] - '0';
    if (column > (std::numeric_limits<int>::max() - digit) / 10) {
      return -1;
    }
    column = column * 10 + digit;
  }
  if (column < 1) {
    return -1;
  }
  report_start = row_start - 2;
  return column - 1;
}

}  // namespace console::platform
