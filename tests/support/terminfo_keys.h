// The keys of the terminals people use, as terminfo itself has them: every key capability
// (k...) of Debian's entries for xterm, rxvt and urxvt, the Linux console, screen, tmux and the
// vt220, read from `infocmp -1 -x` when the tests run, so that no form is left out by hand.
#pragma once

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

inline const std::vector<std::string> terminfo_terminals = {
    "xterm", "rxvt", "rxvt-unicode", "linux", "screen", "tmux", "vt220"};

struct TerminfoKey {
  std::string capability;
  std::string bytes;
};

namespace terminfo {

// The bytes of a terminfo string, its escapes (\E, ^X, \, and the octal ones) made out.
inline std::string unescaped(std::string_view text) {
  std::string bytes;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '^' && at + 1 < text.size()) {
      const char control = text[++at];
      bytes += control == '?' ? '\x7f' : static_cast<char>(control & 0x1f);
    } else if (c == '\\' && at + 1 < text.size()) {
      const char escaped = text[++at];
      if (escaped >= '0' && escaped <= '7') {
        int value = 0;
        for (int digits = 0; digits < 3 && at < text.size() && text[at] >= '0' && text[at] <= '7';
             ++digits) {
          value = value * 8 + (text[at++] - '0');
        }
        --at;
        // terminfo writes a NUL as \0 or \200.
        bytes += static_cast<char>(value == 0200 ? 0 : value);
        continue;
      }
      switch (escaped) {
        case 'E':
        case 'e':
          bytes += '\x1b';
          break;
        case 'n':
        case 'l':
          bytes += '\n';
          break;
        case 'r':
          bytes += '\r';
          break;
        case 't':
          bytes += '\t';
          break;
        case 'b':
          bytes += '\b';
          break;
        case 'f':
          bytes += '\f';
          break;
        case 's':
          bytes += ' ';
          break;
        default:  // \\, \^, \, and \: stand for themselves
          bytes += escaped;
      }
    } else {
      bytes += c;
    }
  }
  return bytes;
}

}  // namespace terminfo

// Every key capability of the entry `term`, in infocmp's order, each as its name and bytes.
// Throws when infocmp cannot give the entry: the test then fails saying so.
inline std::vector<TerminfoKey> terminfo_keys(const std::string& term) {
  const std::string command = "infocmp -1 -x " + term + " 2>/dev/null";
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) {
    throw std::runtime_error("cannot run " + command);
  }
  std::string listing;
  char chunk[4096];
  for (std::size_t size; (size = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0;) {
    listing.append(chunk, size);
  }
  std::vector<TerminfoKey> keys;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find('\n', start);
    if (end == std::string::npos) {
      end = listing.size();
    }
    std::string_view line(listing.data() + start, end - start);
    start = end + 1;
    // A capability line: a tab, the name, "=", the value and ",".
    const std::size_t equals = line.find('=');
    if (line.size() < 4 || line[0] != '\t' || line[1] != 'k' || equals == std::string::npos ||
        line.back() != ',') {
      continue;
    }
    keys.push_back({std::string(line.substr(1, equals - 1)),
                    terminfo::unescaped(line.substr(equals + 1, line.size() - equals - 2))});
  }
  if (keys.empty()) {
    throw std::runtime_error("infocmp gives no keys for TERM=" + term);
  }
  return keys;
}

// kmous is no key of its own: it begins the terminal's mouse reports, whose three bytes follow.
inline bool is_mouse_report_prefix(const TerminfoKey& key) { return key.capability == "kmous"; }

}  // namespace testing_support
