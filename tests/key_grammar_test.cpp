// The grammar of a key press that the pause, the keys typed ahead and the line editor share: each
// form a terminal sends is one key, whole, and a byte that cannot go on a key begun is the start
// of the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "key_forms.h"
#include "key_press.h"
#include "terminfo_keys.h"

namespace {

using console::platform::kept_bytes;
using console::platform::KeyPress;
using console::platform::no_byte;
using console::platform::read_key;

// The keys read one after another from `bytes`, each as its bytes, a byte left over before the
// next key, as the readers of keys take it back, and "|" between the keys.
std::string keys_of(std::string_view bytes, bool keys_in_utf8 = true) {
  std::size_t at = 0;
  const auto next_byte = [&] {
    return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : no_byte;
  };
  std::string keys;
  for (;;) {
    const KeyPress key = read_key(next_byte, keys_in_utf8);
    if (key.size == 0) {
      return keys;
    }
    if (!keys.empty()) {
      keys += "|";
    }
    keys += std::string(kept_bytes(key));
    if (key.left_over != -1) {
      --at;
    }
  }
}

class KeyForm : public ::testing::TestWithParam<testing_support::KeyForm> {};

TEST_P(KeyForm, IsOneKeyAloneAndBeforeAnother) {
  const std::string& bytes = GetParam().bytes;
  EXPECT_EQ(keys_of(bytes), bytes);
  EXPECT_EQ(keys_of(bytes + "7"), bytes + "|7");
  EXPECT_EQ(keys_of("k" + bytes + "\r"), "k|" + bytes + "|\r");
}

INSTANTIATE_TEST_SUITE_P(Forms, KeyForm, ::testing::ValuesIn(testing_support::key_forms),
                         [](const auto& test) { return test.param.name; });

// Every key of each terminal terminfo knows, in its entry's own form.
class TerminfoKeys : public ::testing::TestWithParam<std::string> {};

TEST_P(TerminfoKeys, AreEachOneKeyAloneAndBeforeAnother) {
  for (const auto& key : testing_support::terminfo_keys(GetParam())) {
    if (testing_support::is_mouse_report_prefix(key)) {
      continue;
    }
    SCOPED_TRACE(key.capability + " " + ::testing::PrintToString(key.bytes));
    EXPECT_EQ(keys_of(key.bytes), key.bytes);
    EXPECT_EQ(keys_of(key.bytes + "7"), key.bytes + "|7");
    EXPECT_EQ(keys_of("k" + key.bytes + " -3/2"), "k|" + key.bytes + "| |-|3|/|2");
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminfoKeys,
                         ::testing::ValuesIn(testing_support::terminfo_terminals),
                         [](const auto& test) {
                           std::string name = test.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(BoundSequence, IsEachOneKey) {
  for (const auto& bound : console::platform::bound_sequences) {
    const std::string bytes = bound.keys;
    EXPECT_EQ(keys_of(bytes + "7"), bytes + "|7") << ::testing::PrintToString(bytes);
  }
}

// Bytes that end a key begun, or are not yet one: read as the readers of keys read them.
struct Split {
  const char* name;
  std::string bytes;
  std::string keys;
  bool keys_in_utf8;
};

void PrintTo(const Split& split, std::ostream* out) { *out << split.name; }

const Split splits[] = {
    {"lone_esc_at_the_end", "\x1b", "\x1b", true},
    {"esc_esc_at_the_end", "\x1b\x1b", "\x1b\x1b", true},
    {"third_esc_begins_a_key", "\x1b\x1b\x1b[A", "\x1b\x1b|\x1b[A", true},
    {"enter_after_esc_and_bracket", "\x1b[\r", "\x1b[|\r", true},
    {"enter_within_parameters", "\x1b[1;5\r1", "\x1b[1;5|\r|1", true},
    {"esc_within_parameters", "\x1b[1;\x1b[B", "\x1b[1;|\x1b[B", true},
    {"enter_after_ss3", "\x1bO\r", "\x1bO|\r", true},
    {"linux_console_enter", "\x1b[[\r", "\x1b[[|\r", true},
    {"x10_report_cut_short", "\x1b[M !", "\x1b[M !", true},
    {"x10_report_of_escapes", "\x1b[M\x1b\x1b\x1bx", "\x1b[M\x1b\x1b\x1b|x", true},
    {"alt_with_utf8_letter", "\x1b\xd0\xb6x", "\x1b\xd0\xb6|x", true},
    {"utf8_letters", "\xd0\xb6\xe2\x82\xac\xf0\x9f\x98\x80",
     "\xd0\xb6|\xe2\x82\xac|\xf0\x9f\x98\x80", true},
    {"utf8_lead_cut_short",
     "\xd0"
     "a",
     "\xd0|a", true},
    {"single_byte_codeset", "\xd0\xb6", "\xd0|\xb6", false},
    {"tab_and_nul",
     std::string("1\t\0"
                 "2",
                 4),
     std::string("1|\t|\0|2", 7), true},
};

class SplitKeys : public ::testing::TestWithParam<Split> {};

TEST_P(SplitKeys, AreReadAsTheReadersTakeThem) {
  const Split& split = GetParam();
  EXPECT_EQ(keys_of(split.bytes, split.keys_in_utf8), split.keys);
}

INSTANTIATE_TEST_SUITE_P(Bytes, SplitKeys, ::testing::ValuesIn(splits),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
