// The line editor's geometry after a resize: the rows up to the prompt on each kind of terminal,
// the kind learned from the cursor's column, the parsing of the terminal's answer, and where a
// text written leaves the cursor.
#include <gtest/gtest.h>

#include <string>

#include "redraw_geometry.h"

namespace {

using console::platform::ends_at_the_margin;
using console::platform::reported_column;
using console::platform::Resizing;
using console::platform::rows_up_to_prompt;
using console::platform::rows_written_over;

// The cursor 53 columns from the prompt's start, drawn at `drawn_at` columns, now `now` wide,
// the terminal answering `column`, with the kind known before and after.
struct Geometry {
  const char* name;
  int drawn_at;
  int now;
  int column;
  Resizing known;
  int rows_up;
  Resizing learned;
};

void PrintTo(const Geometry& g, std::ostream* out) { *out << g.name; }

constexpr Resizing unknown = Resizing::unknown;
constexpr Resizing keeps = Resizing::keeps_rows;
constexpr Resizing wraps = Resizing::wraps_again;

const Geometry geometries[] = {
    {"same_rows_either_way", 40, 45, -1, unknown, 1, unknown},
    {"kept_rows_narrowed", 40, 25, 13, unknown, 1, keeps},
    {"wrapped_again_narrowed", 40, 25, 3, unknown, 2, wraps},
    {"kept_rows_widened", 40, 60, 13, unknown, 1, keeps},
    {"wrapped_again_widened", 40, 60, 53, unknown, 0, wraps},
    {"kept_rows_clamped_at_the_margin", 40, 10, 9, unknown, 1, keeps},
    {"no_answer_takes_the_fewer_rows", 40, 25, -1, unknown, 1, unknown},
    {"same_column_either_way_takes_the_fewer_rows", 40, 20, 13, unknown, 1, unknown},
    {"same_column_on_a_terminal_known_to_keep_rows", 25, 50, 3, keeps, 2, keeps},
    {"same_column_on_a_terminal_known_to_wrap_again", 25, 10, 3, wraps, 5, wraps},
    {"no_answer_on_a_terminal_known_to_wrap_again", 40, 25, -1, wraps, 2, wraps},
    {"answer_overrides_what_was_known", 40, 25, 13, wraps, 1, keeps},
};

class RowsUp : public ::testing::TestWithParam<Geometry> {};

TEST_P(RowsUp, FollowTheKindOfTerminal) {
  const Geometry& g = GetParam();
  Resizing learned = g.known;
  EXPECT_EQ(rows_up_to_prompt(53, g.drawn_at, g.now, g.column, learned), g.rows_up);
  EXPECT_EQ(learned, g.learned);
}

INSTANTIATE_TEST_SUITE_P(Resizes, RowsUp, ::testing::ValuesIn(geometries),
                         [](const auto& test) { return std::string(test.param.name); });

struct Answer {
  const char* name;
  std::string bytes;
  int column;
  std::size_t start;
};

void PrintTo(const Answer& a, std::ostream* out) { *out << a.name; }

const Answer answers[] = {
    {"alone", "\x1b[12;34R", 33, 0},
    {"after_keys_typed", "7k\x1b[1;1R", 0, 2},
    {"after_an_escape_sequence", "\x1b[A\x1b[3;80R", 79, 3},
    {"not_yet_whole", "\x1b[12;3", -1, 0},
    {"column_not_yet_whole", "\x1b[12;34", -1, 0},
    {"no_row", "\x1b[;3R", -1, 0},
    {"no_row_before_a_long_column", "\x1b[;12R", -1, 0},
    {"not_a_control_sequence", "\x1bO1;2R", -1, 0},
    {"no_column", "\x1b[3;R", -1, 0},
    {"letters_in_it", "\x1b[1;2xR", -1, 0},
    {"column_zero", "\x1b[1;0R", -1, 0},
    {"column_out_of_range", "\x1b[1;99999999999R", -1, 0},
    {"a_key_alone", "R", -1, 0},
};

class CursorAnswer : public ::testing::TestWithParam<Answer> {};

TEST_P(CursorAnswer, GivesTheColumnCountedFromZero) {
  const Answer& a = GetParam();
  std::size_t start = 0;
  EXPECT_EQ(reported_column(a.bytes, start), a.column);
  EXPECT_EQ(start, a.start);
}

INSTANTIATE_TEST_SUITE_P(Answers, CursorAnswer, ::testing::ValuesIn(answers),
                         [](const auto& test) { return std::string(test.param.name); });

// Columns written from the start of a row: the rows below it where the cursor stands after
// them, the wrap pending at the right margin.
struct Written {
  const char* name;
  int columns;
  int width;
  int rows_below;
  bool at_the_margin;
};

void PrintTo(const Written& w, std::ostream* out) { *out << w.name; }

const Written writings[] = {
    {"nothing", 0, 40, 0, false},
    {"within_the_first_row", 39, 40, 0, false},
    {"up_to_the_margin", 40, 40, 0, true},
    {"one_past_the_margin", 41, 40, 1, false},
    {"three_rows_to_the_margin", 75, 25, 2, true},
    {"one_column_wide", 3, 1, 2, true},
    {"no_width_known", 53, 0, 0, false},
};

class WrittenText : public ::testing::TestWithParam<Written> {};

TEST_P(WrittenText, LeavesTheCursorOnItsLastRow) {
  const Written& w = GetParam();
  EXPECT_EQ(rows_written_over(w.columns, w.width), w.rows_below);
  EXPECT_EQ(ends_at_the_margin(w.columns, w.width), w.at_the_margin);
}

INSTANTIATE_TEST_SUITE_P(Texts, WrittenText, ::testing::ValuesIn(writings),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
