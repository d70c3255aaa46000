// Where the line editor's line stands on the screen after a resize, worked out from the widths,
// the cursor's offset from the prompt's start and what the terminal answers when asked where its
// cursor is: pure functions, apart from the terminal.
#pragma once

#include <algorithm>
#include <charconv>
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

// The column of a cursor position report, ESC [ row ; column R, that ends `bytes`, counted from
// 0, with `report_start` where it begins; -1 when `bytes` end otherwise.
inline int reported_column(std::string_view bytes, std::size_t& report_start) {
  if (bytes.empty() || bytes.back() != 'R') {
    return -1;
  }
  const std::size_t start = bytes.rfind('\x1b');
  if (start == std::string_view::npos) {
    return -1;
  }
  const std::string_view report = bytes.substr(start);
  const std::size_t separator = report.find(';');
  const auto all_digits = [](std::string_view digits) {
    return !digits.empty() && std::all_of(digits.begin(), digits.end(),
                                          [](char digit) { return digit >= '0' && digit <= '9'; });
  };
  if (report.size() < 6 || report[1] != '[' || separator == std::string_view::npos ||
      !all_digits(report.substr(2, separator - 2)) ||
      !all_digits(report.substr(separator + 1, report.size() - separator - 2))) {
    return -1;
  }
  int column = 0;
  const auto parsed =
      std::from_chars(report.data() + separator + 1, report.data() + report.size() - 1, column);
  if (parsed.ec != std::errc() || column < 1) {
    return -1;
  }
  report_start = start;
  return column - 1;
}

}  // namespace console::platform
