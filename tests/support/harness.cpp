#include "harness.h"

#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testing_support {

void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

std::string last_part(const std::string& text) {
  constexpr std::size_t shown = 4096;
  const std::size_t start = text.size() > shown ? text.size() - shown : 0;
  std::string result = start > 0 ? "(" + std::to_string(start) + " bytes before) " : "";
  for (const char c : text.substr(start)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      result += "\\r";
    } else if (c == '\n') {
      result += "\\n";
    } else if (byte < 0x20 || byte == 0x7f) {
      static const char digits[] = "0123456789abcdef";
      result += std::string("\\x") + digits[byte >> 4] + digits[byte & 0xf];
    } else {
      result += c;
    }
  }
  return result;
}

void fail_at_deadline(const std::string& what, const std::string& arrived) {
  throw std::runtime_error(what + "; the end of what arrived: \"" + last_part(arrived) + "\"");
}

TemporaryFile::TemporaryFile() {
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder != nullptr ? folder : "/tmp") + "/quadratic-XXXXXX";
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) {
    fail("mkstemp");
  }
  close(descriptor);
  path = pattern;
}

TemporaryFile::~TemporaryFile() { unlink(path.c_str()); }

std::string convert_codeset(const std::string& text, const char* from, const char* to) {
  iconv_t conversion = iconv_open(to, from);
  if (conversion == reinterpret_cast<iconv_t>(-1)) {
    fail("iconv_open");
  }
  // No character of either codeset takes more than three bytes in the other.
  std::string result(3 * text.size(), '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* out = result.data();
  std::size_t out_left = result.size();
  const std::size_t converted = iconv(conversion, &in, &in_left, &out, &out_left);
  iconv_close(conversion);
  if (converted == static_cast<std::size_t>(-1)) {
    fail(std::string("iconv from ") + from + " to " + to);
  }
  result.resize(result.size() - out_left);
  return result;
}

std::string utf8_to_cp1251(const std::string& utf8) {
  return convert_codeset(utf8, "UTF-8", "CP1251");
}

std::string cp1251_to_utf8(const std::string& cp1251) {
  return convert_codeset(cp1251, "CP1251", "UTF-8");
}

}  // namespace testing_support
