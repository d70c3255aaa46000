// The resize steps of the tmux test (tmux_redraw_test.cpp) on the tests' screen model, of both
// kinds: one that keeps its rows at a resize, as xterm does, and one that wraps its lines again.
// The model answers where its cursor is at once, as a local terminal does. The line, with blanks
// within it and after it, shows once at the end, and the readings get it whole. The model rejoins
// only rows that the cursor wrapped from, and it tells its cursor's column: unlike tmux it shows
// one copy also where the line is not drawn whole after a resize, which only the tmux test sees.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "process.h"
#include "screen_model.h"
#include "terminal.h"

namespace {

using testing_support::Resizing;
using testing_support::ScreenModel;
using testing_support::Terminal;
using namespace std::chrono_literals;

const std::string wide_line = "1" + std::string(40, ' ') + "-3 2" + std::string(10, ' ');

// The model fed with all that has arrived, its answers typed back, until the program is quiet.
class Modelled {
 public:
  Modelled(Terminal& terminal, Resizing resizing)
      : terminal_(terminal), screen_(24, 40, resizing) {}

  // Answers at once, as a terminal does, well within the time the program gives an answer.
  void settle() {
    const auto deadline = std::chrono::steady_clock::now() + testing_support::arrival_deadline;
    auto quiet = 0ms;
    while (quiet < 300ms && std::chrono::steady_clock::now() < deadline) {
      catch_up();
      const std::string answers = screen_.take_answers();
      if (!answers.empty()) {
        terminal_.type(answers);
        quiet = 0ms;
      } else if (terminal_.stays_quiet(20ms)) {
        quiet += 20ms;
      } else {
        quiet = 0ms;
      }
    }
    catch_up();
  }

  void resize(int columns) {
    catch_up();
    screen_.resize(24, columns);
    terminal_.resize(24, static_cast<unsigned short>(columns));
  }

  [[nodiscard]] std::string shown() const {
    std::string text;
    for (const std::string& line : screen_.lines()) {
      text += line + "\n";
    }
    return text;
  }

 private:
  void catch_up() {
    screen_.feed(std::string_view(terminal_.screen()).substr(fed_));
    fed_ = terminal_.screen().size();
  }

  Terminal& terminal_;
  ScreenModel screen_;
  std::size_t fed_ = 0;
};

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

struct Kind {
  const char* name;
  Resizing resizing;
  // What the environment says of the terminal.
  const char* named;
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

class ModelRedraw : public ::testing::TestWithParam<Kind> {};

TEST_P(ModelRedraw, WideLineThroughResizesShowsOnce) {
  Terminal terminal(QUADRATIC_PROGRAM,
                    {"LC_ALL=C.UTF-8", "TERM=xterm", GetParam().named, "VTE_VERSION",
                     "KONSOLE_VERSION", "KITTY_WINDOW_ID"},
                    testing_support::fresh_terminal_settings());
  terminal.resize(24, 40);
  Modelled model(terminal, GetParam().resizing);
  ASSERT_TRUE(terminal.wait_for(". . ."));
  terminal.type("x");
  ASSERT_TRUE(terminal.wait_for("2."));
  terminal.type("1\r");
  ASSERT_TRUE(terminal.wait_for("a= "));
  terminal.type(wide_line);
  ASSERT_TRUE(terminal.wait_for("-3 2"));
  model.settle();
  for (const int columns : {25, 70, 40, 33}) {
    model.resize(columns);
    model.settle();
  }
  const std::string shown = model.shown();
  EXPECT_EQ(occurrences(shown, "a= "), 1U) << shown;
  EXPECT_EQ(occurrences(shown, "-3 2"), 1U) << shown;
  terminal.type("\r");
  EXPECT_TRUE(terminal.wait_for("D= 1\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ModelRedraw,
                         ::testing::Values(Kind{"keeping_rows", Resizing::keeps_rows, "TMUX"},
                                           Kind{"wrapping_again", Resizing::wraps_again,
                                                "TMUX=/tmp/tmux-0/default,1,0"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
