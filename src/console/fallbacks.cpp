// The plain-text forms of the notebook's signs, sign by sign, only where the codeset lacks one.
#include "fallbacks.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "cp1251_table.h"

namespace console {

namespace {

struct Decoded {
  char32_t code_point;
  std::size_t size;
};

// The code point at the start of `utf8`; nothing for a byte that starts no UTF-8 sequence, which
// is then kept as it is.
std::optional<Decoded> decode(std::string_view utf8) {
  const auto lead = static_cast<unsigned char>(utf8[0]);
  std::size_t size = 0;
  char32_t code_point = 0;
  if (lead < 0x80) {
    return Decoded{lead, 1};
  }
  if (lead >= 0xC2 && lead < 0xE0) {
    size = 2;
    code_point = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    size = 3;
    code_point = lead & 0x0FU;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    size = 4;
    code_point = lead & 0x07U;
  } else {
    return std::nullopt;
  }
  if (utf8.size() < size) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < size; ++i) {
    const auto next = static_cast<unsigned char>(utf8[i]);
    if ((next & 0xC0U) != 0x80) {
      return std::nullopt;
    }
    code_point = code_point << 6 | (next & 0x3FU);
  }
  return Decoded{code_point, size};
}

// The ASCII a superscript stands for: the digits and the minus of exponents.
std::optional<char> superscript_ascii(char32_t code_point) {
  switch (code_point) {
    case U'\u00B9':
      return '1';
    case U'\u00B2':
      return '2';
    case U'\u00B3':
      return '3';
    case U'\u207B':
      return '-';
    default:
      break;
  }
  if (code_point == U'\u2070' || (code_point >= U'\u2074' && code_point <= U'\u2079')) {
    return static_cast<char>('0' + (code_point - U'\u2070'));
  }
  return std::nullopt;
}

bool is_subscript_digit(char32_t code_point) {
  return code_point >= U'\u2080' && code_point <= U'\u2089';
}

// The plain text of the signs that stand alone.
std::optional<std::string_view> plain_sign(char32_t code_point) {
  switch (code_point) {
    case U'\u2212':
    case U'\u2014':
      return "-";
    case U'\u00B7':
      return "*";
    case U'\u00B1':
      return "+-";
    case U'\u2248':
      return "~";
    case U'\u2713':
      return "верно";
    case U'\u00AB':
      return "<<";
    case U'\u00BB':
      return ">>";
    default:
      return std::nullopt;
  }
}

bool is_radicand_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr char32_t square_root = U'\u221A';

// The subscript digit at the start of `utf8` as the codeset shows it, and its size; nothing
// when `utf8` starts with none.
std::optional<std::pair<std::string, std::size_t>> subscript_digit(std::string_view utf8,
                                                                   const CodesetHas& has) {
  const auto decoded = decode(utf8);
  if (!decoded || !is_subscript_digit(decoded->code_point)) {
    return std::nullopt;
  }
  if (has(decoded->code_point)) {
    return std::pair{std::string(utf8.substr(0, decoded->size)), decoded->size};
  }
  return std::pair{std::string(1, static_cast<char>('0' + (decoded->code_point - U'\u2080'))),
                   decoded->size};
}

// Whether a √ after this character is a factor of a product with it (4√2, i√4, ...): sqrt
// written right after it would join it into one word (4sqrt, isqrt).
bool ends_a_factor(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ')';
}

// The text after a √ the codeset lacks: sqrt( is written for √( as it stands, and a run of
// digits or letters (with the subscript digits of a name such as D₁) gets its parentheses; a
// factor before it gets a * between. Returns the count of bytes taken after the √.
std::size_t append_square_root(std::string& out, std::string_view after, const CodesetHas& has) {
  if (!out.empty() && ends_a_factor(out.back())) {
    out += '*';
  }
  out += "sqrt";
  std::string radicand;
  std::size_t taken = 0;
  while (taken < after.size()) {
    if (is_radicand_character(after[taken])) {
      radicand += after[taken++];
    } else if (const auto digit = subscript_digit(after.substr(taken), has)) {
      radicand += digit->first;
      taken += digit->second;
    } else {
      break;
    }
  }
  if (!radicand.empty()) {
    out += '(' + radicand + ')';
  }
  return taken;
}

// A run of superscripts at the start of `utf8`: its size in bytes and its ASCII.
struct SuperscriptRun {
  std::size_t size = 0;
  std::string ascii;
  bool all_shown = true;
};

SuperscriptRun superscript_run(std::string_view utf8, const CodesetHas& has) {
  SuperscriptRun run;
  while (run.size < utf8.size()) {
    const auto decoded = decode(utf8.substr(run.size));
    if (!decoded) {
      break;
    }
    const auto ascii = superscript_ascii(decoded->code_point);
    if (!ascii) {
      break;
    }
    run.ascii += *ascii;
    run.all_shown = run.all_shown && has(decoded->code_point);
    run.size += decoded->size;
  }
  return run;
}

// Appends the plain text of the sign `code_point`, taking from `rest` what follows it when that
// goes into the plain text too (a √'s radicand); false for a character that has no plain text.
bool append_plain_text(std::string& out, char32_t code_point, std::string_view& rest,
                       const CodesetHas& has) {
  if (code_point == square_root) {
    rest.remove_prefix(append_square_root(out, rest, has));
    return true;
  }
  if (is_subscript_digit(code_point)) {
    out += static_cast<char>('0' + (code_point - U'\u2080'));
    return true;
  }
  if (const auto plain = plain_sign(code_point)) {
    out.append(*plain);
    return true;
  }
  return false;
}

}  // namespace

std::string with_fallbacks(std::string_view utf8, const CodesetHas& has) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const auto decoded = decode(utf8);
    if (!decoded || decoded->code_point < 0x80) {
      out += utf8[0];
      utf8.remove_prefix(1);
      continue;
    }
    const char32_t code_point = decoded->code_point;
    const std::string_view character = utf8.substr(0, decoded->size);
    if (superscript_ascii(code_point)) {
      const SuperscriptRun run = superscript_run(utf8, has);
      if (run.all_shown) {
        out.append(utf8.substr(0, run.size));
      } else {
        out += '^';
        out += run.ascii;
      }
      utf8.remove_prefix(run.size);
      continue;
    }
    utf8.remove_prefix(character.size());
    if (has(code_point) || !append_plain_text(out, code_point, utf8, has)) {
      out.append(character);
    }
  }
  return out;
}

std::string windows_1251_of(std::string_view utf8) {
  std::string cp1251;
  while (!utf8.empty()) {
    const auto decoded = decode(utf8);
    const int byte = decoded ? codeset::cp1251_byte_or_none(decoded->code_point) : -1;
    cp1251 += byte < 0 ? '?' : static_cast<char>(byte);
    utf8.remove_prefix(decoded ? decoded->size : 1);
  }
  return cp1251;
}

}  // namespace console
