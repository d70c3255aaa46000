// What every test's harness shares: its own failures, temporary files, and text in other
// codesets.
#pragma once

#include <string>

namespace testing_support {

// A failure of the harness itself rather than of the program under test: an exception that
// names what failed and errno's reason.
[[noreturn]] void fail(const std::string& what);

// The end of `text`, at most a few kilobytes, with its control characters written out ("\r",
// "\x1b"): enough to see where a program stood, however much it wrote before.
std::string last_part(const std::string& text);

// A child that did not end, or took no more input, within its deadline, and has been killed: an
// exception that says so and shows the end of what had arrived from it.
[[noreturn]] void fail_at_deadline(const std::string& what, const std::string& arrived);

// A file in the temporary folder that is removed when this goes out of scope.
struct TemporaryFile {
  std::string path;
  TemporaryFile();
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
};

// Text in another codeset, through the C library's iconv; a text that cannot be converted fails
// the test with an exception.
std::string convert_codeset(const std::string& text, const char* from, const char* to);
std::string utf8_to_cp1251(const std::string& utf8);
std::string cp1251_to_utf8(const std::string& cp1251);

}  // namespace testing_support
