// Every key that terminfo knows for the terminals people use, typed at the line editor of each
// mode and of the notebook, at the end of a line and in the middle of it: a key that is bound
// only moves the cursor (or deletes the character it is bound to delete), and any other does
// nothing, whole, however long its form, so that the line typed reaches the readings as typed.
// After a pause within a sequence the rest of the line is typed text.
#include <termios.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "key_press.h"
#include "process.h"
#include "terminal.h"
#include "terminal_assertions.h"
#include "terminfo_keys.h"

namespace {

using testing_support::arrives;
using testing_support::left;
using testing_support::pause_is_waiting;
using testing_support::reaches;
using testing_support::repeated;
using testing_support::takes_single_keys;
using testing_support::Terminal;
using testing_support::TerminfoKey;
using namespace std::chrono_literals;

// The three ways the program reads an equation at the line editor.
enum class Reading { answer_only, worked, notebook };

// What each way writes once it has the line 1 -3 2, up to its next prompt or pause.
std::string answer_of_1_m3_2(Reading reading) {
  switch (reading) {
    case Reading::answer_only:
      return "D= 1\r\n" + testing_support::answer_of_1_m3_2;
    case Reading::worked:
      return "Ответ:  x1= 2\r\n        x2= 1\r\n";
    case Reading::notebook:
      return "Ответ: x₁ = 1; x₂ = 2.\r\n\r\nуравнение или a = ";
  }
  return {};
}

// Starts the program on a terminal of kind `term` and walks it to the first prompt of `reading`.
class Session {
 public:
  Session(Reading reading, const std::string& term)
      : reading_(reading), terminal_(launch(reading, term), testing_support::starting_settings()) {}

  ::testing::AssertionResult at_first_prompt() {
    if (reading_ == Reading::notebook) {
      return reaches(terminal_, " Ctrl+D\r\n\r\nуравнение или a = ", takes_single_keys);
    }
    auto reached = pause_is_waiting(terminal_);
    if (reached) {
      terminal_.type("x");
      reached = reaches(terminal_, testing_support::menu_end, takes_single_keys);
    }
    if (reached) {
      terminal_.type(reading_ == Reading::answer_only ? "1\r" : "2\r");
      reached = reaches(terminal_, "a= ", takes_single_keys);
    }
    return reached;
  }

  // Types `keys`, which make the line 1 -3 2 and end it, and waits for the answer and the
  // next prompt.
  ::testing::AssertionResult solves(const std::string& keys) {
    terminal_.type(keys);
    auto solved = arrives(terminal_, answer_of_1_m3_2(reading_));
    if (!solved) {
      return solved << " after the keys " << ::testing::PrintToString(keys);
    }
    if (reading_ == Reading::notebook) {
      return reaches(terminal_, "", takes_single_keys);
    }
    solved = pause_is_waiting(terminal_);
    if (solved) {
      terminal_.type("x");
      solved = reaches(terminal_, "a= ", takes_single_keys);
    }
    return solved;
  }

  Terminal& terminal() { return terminal_; }

 private:
  static testing_support::Launch launch(Reading reading, const std::string& term) {
    std::vector<std::string> command = {QUADRATIC_PROGRAM};
    if (reading == Reading::notebook) {
      command.emplace_back("--notebook");
    }
    return testing_support::Launch(command, {testing_support::utf8_locale, "TERM=" + term});
  }

  Reading reading_;
  Terminal terminal_;
};

// The editor's function that `bytes` are bound to, or nullptr for a key that does nothing.
const char* bound_function(const std::string& bytes) {
  for (const auto& bound : console::platform::bound_sequences) {
    if (bytes == bound.keys) {
      return bound.function;
    }
  }
  return nullptr;
}

// A key of one control character is the terminal's erase or suspend character (kbs, kspd),
// which the editor's edits and the job control tests type; kmous begins a mouse report.
bool is_typed_here(const TerminfoKey& key) {
  return key.bytes.size() > 1 && !testing_support::is_mouse_report_prefix(key);
}

// The key typed at the end of the line and in the middle of it, each time with keys that make
// the line 1 -3 2 only if the key has done what it is bound to do, or nothing.
std::vector<std::string> typings_of(const std::string& key) {
  const char* function = bound_function(key);
  if (function == nullptr) {
    return {"1 -3" + key + " 2\r", "1 3 2" + repeated(left, 3) + key + "-\r"};
  }
  if (std::string_view(function) == "ed-delete-next-char") {
    return {"1 -3 2" + key + "\r", "1 -3 92" + repeated(left, 2) + key + "\r"};
  }
  return {"1 -3 2" + key + "\r", "1 -3 2" + repeated(left, 3) + key + "\r"};
}

struct KeysCase {
  Reading reading;
  std::string term;
};

std::string name_of(const KeysCase& c) {
  static const char* const readings[] = {"answer_only", "worked", "notebook"};
  std::string name = std::string(readings[static_cast<int>(c.reading)]) + "_" + c.term;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

void PrintTo(const KeysCase& c, std::ostream* out) { *out << name_of(c); }

std::vector<KeysCase> keys_cases() {
  std::vector<KeysCase> cases;
  for (const Reading reading : {Reading::answer_only, Reading::worked, Reading::notebook}) {
    for (const std::string& term : testing_support::terminfo_terminals) {
      cases.push_back({reading, term});
    }
  }
  return cases;
}

class TerminfoKeys : public ::testing::TestWithParam<KeysCase> {};

// One session a terminal's kind and reading, each of the entry's keys typed in turn. The line of
// the first equation is in the history by the time a key brings an earlier line back.
TEST_P(TerminfoKeys, LeaveTheTypedLineAsTyped) {
  Session session(GetParam().reading, GetParam().term);
  ASSERT_TRUE(session.at_first_prompt());
  ASSERT_TRUE(session.solves("1 -3 2\r"));
  std::vector<std::string> typed;
  for (const TerminfoKey& key : testing_support::terminfo_keys(GetParam().term)) {
    if (!is_typed_here(key) || std::find(typed.begin(), typed.end(), key.bytes) != typed.end()) {
      continue;
    }
    typed.push_back(key.bytes);
    SCOPED_TRACE(key.capability + " " + ::testing::PrintToString(key.bytes));
    for (const std::string& keys : typings_of(key.bytes)) {
      ASSERT_TRUE(session.solves(keys));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminfoKeys, ::testing::ValuesIn(keys_cases()),
                         [](const auto& test) { return name_of(test.param); });

// A sequence left unfinished, as Alt+[ or Alt+Shift+O sends it, or cut off by a slow link, and
// the rest of the line typed after a pause: the sequence does nothing, and what follows it is
// text of the line.
struct Unfinished {
  const char* name;
  std::string sequence;
};

void PrintTo(const Unfinished& u, std::ostream* out) { *out << u.name; }

const Unfinished unfinished_sequences[] = {
    {"alt_shift_o", "\x1bO"},
    {"alt_bracket", "\x1b["},
    {"parameters_cut_off", "\x1b[1;"},
    {"rxvt_alt_prefix_and_bracket", "\x1b\x1b["},
};

class UnfinishedSequence : public ::testing::TestWithParam<std::tuple<Unfinished, Reading>> {};

TEST_P(UnfinishedSequence, EndsAtThePauseAndWhatFollowsIsText) {
  const auto& [unfinished, reading] = GetParam();
  Session session(reading, "xterm");
  ASSERT_TRUE(session.at_first_prompt());
  session.terminal().type("1" + unfinished.sequence);
  // Longer than the rest of a sequence may take, as a person would pause.
  std::this_thread::sleep_for(800ms);
  ASSERT_TRUE(session.solves(" -3 2\r"));
}

INSTANTIATE_TEST_SUITE_P(Pauses, UnfinishedSequence,
                         ::testing::Combine(::testing::ValuesIn(unfinished_sequences),
                                            ::testing::Values(Reading::answer_only,
                                                              Reading::notebook)),
                         [](const auto& test) {
                           return std::string(std::get<0>(test.param).name) +
                                  (std::get<1>(test.param) == Reading::notebook ? "_notebook"
                                                                                : "_answer_only");
                         });

}  // namespace
