// The bytes of one key press, the same grammar wherever they are read: by the pause from the
// terminal, among the keys typed ahead in the program's input, and by the line editor. A key is
// - a control sequence, ESC [ with parameter bytes (0x30 to 0x3F), intermediate bytes (0x20 to
//   0x2F) and one final byte (0x40 to 0x7E), as ECMA-48 has it: the arrows, F5 ("\x1b[15~"),
//   the markers of a paste, an SGR mouse report ("\x1b[<0;10;5M"); but "$" ends the sequence
//   too, as rxvt ends its shifted keys (Shift+End is "\x1b[8$"), so that the digits, blanks and
//   signs typed after such a key are not taken for more of it ("^" and "@", which end rxvt's
//   keys with Ctrl and with Ctrl and Shift, are final bytes already);
// - ESC O, its parameters and one final byte (F1 to F4, the arrows in the keypad's mode);
// - the Linux console's F1 to F5, ESC [ [ and a letter;
// - an X10 mouse report, ESC [ M and three bytes of any value;
// - ESC before any of these or before one character, as a key pressed with Alt sends it (rxvt
//   sends Alt+Left as "\x1b\x1b[D");
// - one character: a byte, or all the bytes of a UTF-8 character on a keyboard that sends UTF-8.
// A byte that cannot go on the key begun (Enter typed after a lone Esc and "[") ends it and is a
// key of its own, to be read again. A source of bytes may also end a key begun by answering
// no_byte: the line editor does so once the keys pause within a sequence (Esc and "O" typed as
// Alt+Shift+O, and the rest of the line a moment later).
#pragma once

#include <cstddef>
#include <string_view>

namespace console::platform {

constexpr unsigned char escape_byte = 0x1B;

// Longer than any key a terminal sends; the bytes of a longer one are counted, not kept.
constexpr std::size_t longest_key = 32;

struct KeyPress {
  unsigned char bytes[longest_key] = {};
  std::size_t size = 0;
  // A byte read that does not belong to the key, to be read again as the start of the next one;
  // -1 when there is none.
  int left_over = -1;
};

// What a source of bytes answers when no byte comes: the input ended, or the rest of a key did
// not arrive in time.
constexpr int no_byte = -1;

inline std::string_view kept_bytes(const KeyPress& key) {
  const std::size_t kept = key.size < longest_key ? key.size : longest_key;
  return {reinterpret_cast<const char*>(key.bytes), kept};
}

inline bool is_too_long(const KeyPress& key) { return key.size > longest_key; }

namespace key_grammar {

inline void add(KeyPress& key, int byte) {
  if (key.size < longest_key) {
    key.bytes[key.size] = static_cast<unsigned char>(byte);
  }
  ++key.size;
}

constexpr std::size_t utf8_continuation_count(int lead) {
  return lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
}

constexpr bool in_range(int byte, int low, int high) { return byte >= low && byte <= high; }

// The rest of a character that `lead` begins.
template <class NextByte>
void rest_of_character(KeyPress& key, int lead, bool keys_in_utf8, NextByte& next_byte) {
  const std::size_t continuations = keys_in_utf8 ? utf8_continuation_count(lead) : 0;
  for (std::size_t i = 0; i < continuations; ++i) {
    const int byte = next_byte();
    if (byte == no_byte) {
      return;
    }
    if (!in_range(byte, 0x80, 0xBF)) {
      key.left_over = byte;
      return;
    }
    add(key, byte);
  }
}

// rxvt's shifted keys end in the intermediate byte "$".
constexpr int rxvt_shift_final = '$';

// Parameter and intermediate bytes, then the final byte.
template <class NextByte>
void rest_of_sequence(KeyPress& key, int byte, NextByte& next_byte) {
  while (in_range(byte, 0x20, 0x3F)) {
    add(key, byte);
    if (byte == rxvt_shift_final) {
      return;
    }
    byte = next_byte();
  }
  if (byte == no_byte) {
    return;
  }
  if (in_range(byte, 0x40, 0x7E)) {
    add(key, byte);
  } else {
    key.left_over = byte;
  }
}

template <class NextByte>
void after_control_sequence_introducer(KeyPress& key, NextByte& next_byte) {
  const int byte = next_byte();
  if (byte == no_byte) {
    return;
  }
  if (byte == '[') {
    add(key, byte);
    const int letter = next_byte();
    if (in_range(letter, 0x40, 0x7E)) {
      add(key, letter);
    } else if (letter != no_byte) {
      key.left_over = letter;
    }
    return;
  }
  if (byte == 'M') {
    add(key, byte);
    for (int report_byte = 0; report_byte < 3; ++report_byte) {
      const int reported = next_byte();
      if (reported == no_byte) {
        return;
      }
      add(key, reported);
    }
    return;
  }
  rest_of_sequence(key, byte, next_byte);
}

// What follows the ESC that began the key: ESC once more, before the rest of a key as a key with
// Alt sends it in rxvt's form, and then a sequence or a character.
template <class NextByte>
void after_escape(KeyPress& key, bool keys_in_utf8, NextByte& next_byte) {
  int byte = next_byte();
  if (byte == escape_byte) {
    add(key, byte);
    byte = next_byte();
    if (byte == escape_byte) {
      key.left_over = byte;
      return;
    }
  }
  if (byte == no_byte) {
    return;
  }
  add(key, byte);
  if (byte == '[') {
    after_control_sequence_introducer(key, next_byte);
  } else if (byte == 'O') {
    const int final_or_parameter = next_byte();
    if (final_or_parameter != no_byte) {
      rest_of_sequence(key, final_or_parameter, next_byte);
    }
  } else {
    rest_of_character(key, byte, keys_in_utf8, next_byte);
  }
}

}  // namespace key_grammar

// Reads the bytes of one key press from `next_byte`, a callable that answers the next byte
// (0 to 255) or no_byte. An empty key when the first byte does not come. A lone Esc is whole
// only once no byte follows it; a source that waits for ever after it makes Esc a prefix, as
// a line editor has it.
template <class NextByte>
KeyPress read_key(NextByte&& next_byte, bool keys_in_utf8) {
  KeyPress key;
  const int first = next_byte();
  if (first == no_byte) {
    return key;
  }
  key_grammar::add(key, first);
  if (first == escape_byte) {
    key_grammar::after_escape(key, keys_in_utf8, next_byte);
  } else {
    key_grammar::rest_of_character(key, first, keys_in_utf8, next_byte);
  }
  return key;
}

// A key the line editor binds, and the name of libedit's function it is bound to.
struct Binding {
  const char* keys;
  const char* function;
};

// Every escape sequence that does something, in the forms xterm, its followers (VTE, tmux,
// screen, PuTTY), rxvt and the Linux console send: the arrows in both cursor modes, Home, End
// and Delete, and the word moves of Ctrl and Alt with Left and Right (rxvt's Ctrl+Left is
// "\x1bOd", old xterm's "\x1b[5D"). These alone reach libedit; every other key that begins
// with Esc does nothing there.
inline constexpr Binding bound_sequences[] = {
    {"\x1b[A", "ed-prev-history"},
    {"\x1bOA", "ed-prev-history"},
    {"\x1b[B", "ed-next-history"},
    {"\x1bOB", "ed-next-history"},
    {"\x1b[C", "ed-next-char"},
    {"\x1bOC", "ed-next-char"},
    {"\x1b[D", "ed-prev-char"},
    {"\x1bOD", "ed-prev-char"},
    {"\x1b[H", "ed-move-to-beg"},
    {"\x1bOH", "ed-move-to-beg"},
    {"\x1b[1~", "ed-move-to-beg"},
    {"\x1b[7~", "ed-move-to-beg"},
    {"\x1b[F", "ed-move-to-end"},
    {"\x1bOF", "ed-move-to-end"},
    {"\x1b[4~", "ed-move-to-end"},
    {"\x1b[8~", "ed-move-to-end"},
    {"\x1b[3~", "ed-delete-next-char"},
    {"\x1b[1;5D", "ed-prev-word"},
    {"\x1b[1;3D", "ed-prev-word"},
    {"\x1b\x1b[D", "ed-prev-word"},
    {"\x1b\x1bOD", "ed-prev-word"},
    {"\x1bOd", "ed-prev-word"},
    {"\x1b[5D", "ed-prev-word"},
    {"\x1b[1;5C", "em-next-word"},
    {"\x1b[1;3C", "em-next-word"},
    {"\x1b\x1b[C", "em-next-word"},
    {"\x1b\x1bOC", "em-next-word"},
    {"\x1bOc", "em-next-word"},
    {"\x1b[5C", "em-next-word"},
    // The word keys of Alt, or Esc before the letter, as emacs has them.
    {"\x1b"
     "b",
     "ed-prev-word"},
    {"\x1b"
     "f",
     "em-next-word"},
    {"\x1b"
     "d",
     "em-delete-next-word"},
    {"\x1b\x7f", "ed-delete-prev-word"},
    {"\x1b\b", "ed-delete-prev-word"},
};

}  // namespace console::platform
