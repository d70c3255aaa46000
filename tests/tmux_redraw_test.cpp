// The line editor's drawing in a real terminal that wraps its lines again at a resize: Debian's
// tmux, started by the test on a socket of its own and ended with it. Whatever the sequence of
// resizes, the screen shows the line once; an erased combining mark is gone from it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "emulation.h"
#include "process.h"

namespace {

using namespace std::chrono_literals;

// The line of the resize steps: 58 characters, blanks within it and after it, wider than the
// window it is typed in.
const std::string wide_line = "1" + std::string(40, ' ') + "-3 2" + std::string(10, ' ');

// A tmux server of the test's own, with one window running the program in the answer-only mode
// setting. Every tmux command has the children's deadline; the server is ended with the test.
class Tmux {
 public:
  Tmux() {
    char folder[] = "/tmp/quadratic-tmux-XXXXXX";
    if (mkdtemp(folder) != nullptr) {
      folder_ = folder;
    }
  }
  ~Tmux() {
    if (started_) {
      command({"kill-server"});
    }
    if (!folder_.empty()) {
      std::filesystem::remove_all(folder_);
    }
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Starts the program in a window `columns` wide, under TERM=xterm, as a person's shell in tmux
  // would; tmux names itself in TMUX.
  bool start(int columns) {
    started_ =
        !folder_.empty() && command({"new-session", "-d", "-x", std::to_string(columns), "-y", "24",
                                     "env", "TERM=xterm", "LC_ALL=C.UTF-8", QUADRATIC_PROGRAM})
                                    .exit_status == 0;
    return started_;
  }

  testing_support::Outcome command(std::vector<std::string> words) {
    words.insert(words.begin(), {"tmux", "-u", "-S", folder_ + "/socket", "-f", "/dev/null"});
    testing_support::Launch launch(words, {"TMUX", "LC_ALL=C.UTF-8"});
    launch.input = testing_support::Stream::file("/dev/null", 0);
    launch.output = testing_support::Stream::pipe();
    launch.error = testing_support::Stream::pipe();
    return testing_support::run(launch);
  }

  void type(const std::string& keys) { command({"send-keys", "-l", keys}); }
  void press(const std::string& key) { command({"send-keys", key}); }
  void resize(int columns) { command({"resize-window", "-x", std::to_string(columns)}); }

  // What the window shows, each line whole however it wraps.
  std::string screen() { return command({"capture-pane", "-p", "-J"}).output; }
  // The rows as the window shows them.
  std::string rows() { return command({"capture-pane", "-p"}).output; }

  // Waits until the screen shows `text`; false when the deadline passes first.
  bool shows(const std::string& text) {
    return testing_support::eventually([&] { return screen().find(text) != std::string::npos; });
  }

  // Waits until the screen has stayed the same for a moment, as it does once the program has
  // drawn what a resize asks; the screen then.
  std::string settled() {
    std::string last = screen();
    const auto deadline = std::chrono::steady_clock::now() + testing_support::arrival_deadline;
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(300ms);
      std::string now = screen();
      if (now == last) {
        return now;
      }
      last = std::move(now);
    }
    return last;
  }

 private:
  std::string folder_;
  bool started_ = false;
};

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The line on the screen once, whole: one prompt, and one line that holds what was typed.
::testing::AssertionResult shows_the_line_once(const std::string& screen, const std::string& line) {
  const std::string trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
  if (occurrences(screen, "a= ") != 1 || occurrences(screen, "-3 2") != 1 ||
      screen.find("a= " + trimmed) == std::string::npos) {
    return ::testing::AssertionFailure() << "the screen:\n" << screen;
  }
  return ::testing::AssertionSuccess();
}

class TmuxRedraw : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_support::programs_emulated) {
      GTEST_SKIP() << testing_support::started_without_the_emulator;
    }
    ASSERT_TRUE(tmux.start(40)) << "tmux did not start";
    ASSERT_TRUE(tmux.shows(". . .")) << tmux.screen();
    tmux.type("x");
    ASSERT_TRUE(tmux.shows("2.")) << tmux.screen();
    tmux.type("1");
    tmux.press("Enter");
    ASSERT_TRUE(tmux.shows("a= ")) << tmux.screen();
  }

  // Ends the line, and the answer shows that the readings got it whole.
  void solves() {
    tmux.press("Enter");
    EXPECT_TRUE(tmux.shows("Ответ: 1x= 2")) << tmux.screen();
  }

  Tmux tmux;
};

// The steps of the report: resizes 0.3 s apart, as a person drags a window's edge.
TEST_F(TmuxRedraw, WideLineThroughResizesShowsOnce) {
  tmux.type(wide_line);
  ASSERT_TRUE(tmux.shows("-3 2")) << tmux.screen();
  for (const int columns : {25, 70, 40, 33}) {
    tmux.resize(columns);
    std::this_thread::sleep_for(300ms);
  }
  const std::string screen = tmux.settled();
  EXPECT_TRUE(shows_the_line_once(screen, wide_line));
  std::cout << "capture-pane after the resizes:\n" << tmux.rows();
  solves();
}

// Random widths, each taking effect once the line is drawn for the last, from a seed fixed so
// that a failure can be run again. The narrowest keeps the line's first row on the screen: rows
// that a narrowing pushes above its top are out of reach of the cursor.
TEST_F(TmuxRedraw, RandomResizesOfAWrappedLineShowItOnce) {
  tmux.type(wide_line);
  ASSERT_TRUE(tmux.shows("-3 2")) << tmux.screen();
  std::mt19937 random(35);
  std::uniform_int_distribution<int> width(20, 100);
  std::string widths;
  for (int resize = 0; resize < 12; ++resize) {
    const int columns = width(random);
    tmux.resize(columns);
    widths += " " + std::to_string(columns);
    ASSERT_TRUE(shows_the_line_once(tmux.settled(), wide_line)) << "after the widths" << widths;
  }
  solves();
}

// At "a= ": 1 -3, a combining acute accent, Backspace over it, and " 2": the accent is gone.
TEST_F(TmuxRedraw, ErasedCombiningMarkIsGoneFromTheScreen) {
  tmux.type("1 -3\u0301");
  ASSERT_TRUE(tmux.shows("1 -3\u0301")) << tmux.screen();
  tmux.press("BSpace");
  tmux.type(" 2");
  ASSERT_TRUE(tmux.shows("a= 1 -3 2")) << tmux.screen();
  const std::string screen = tmux.settled();
  EXPECT_EQ(screen.find("\u0301"), std::string::npos) << screen;
  solves();
}

}  // namespace
