// What every test's harness shares: its own failures, temporary files, and text in other
// codesets.
#pragma once

#include <string>

namespace testing_support {

// A failure of the harness itself rather than of the program under test: an exception that
// names what failed and errno's reason.
[[noreturn]] void fail(const std::string& what);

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
