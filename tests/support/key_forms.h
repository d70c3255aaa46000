// Every form of key press a terminal sends that the readers of keys must take whole, one table
// for the tests of all of them: the pause, the keys typed ahead of it, and the line editor,
// where none of these does anything. Each is safe to type while the terminal takes its own line:
// no byte of them is the terminal's erase, kill or signal character.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct KeyForm {
  std::string name;
  std::string bytes;
};

inline const std::vector<KeyForm> key_forms = {
    {"insert", "\x1b[2~"},
    {"page_up", "\x1b[5~"},
    {"page_down", "\x1b[6~"},
    {"f1", "\x1bOP"},
    {"f4", "\x1bOS"},
    {"f5", "\x1b[15~"},
    {"f8", "\x1b[19~"},
    {"f9", "\x1b[20~"},
    {"f10", "\x1b[21~"},
    {"f12", "\x1b[24~"},
    {"shift_f5", "\x1b[15;2~"},
    {"ctrl_f9", "\x1b[20;5~"},
    {"shift_f1", "\x1b[1;2P"},
    {"shift_f1_with_ss3_parameter", "\x1bO2P"},
    {"keypad_enter_in_application_mode", "\x1bOM"},
    {"linux_console_f1", "\x1b[[A"},
    {"linux_console_f5", "\x1b[[E"},
    {"shift_tab", "\x1b[Z"},
    {"shift_up", "\x1b[1;2A"},
    {"alt_insert", "\x1b\x1b[2~"},
    {"rxvt_alt_up", "\x1b\x1b[A"},
    {"rxvt_alt_f1", "\x1b\x1bOP"},
    {"x10_mouse_press", "\x1b[M !!"},
    {"x10_mouse_report_of_bracket_bytes", "\x1b[M[[A"},
    {"x10_mouse_report_far_right", "\x1b[M`\xe0\xb0"},
    {"sgr_mouse_wheel", "\x1b[<64;10;5M"},
    {"sgr_mouse_release", "\x1b[<0;10;5m"},
    {"paste_start_marker", "\x1b[200~"},
    {"paste_end_marker", "\x1b[201~"},
    {"focus_in", "\x1b[I"},
    {"device_attributes_reply", "\x1b[?1;2c"},
    {"alt_x", "\x1bx"},
    {"alt_capital_x", "\x1bX"},
    {"alt_period", "\x1b."},
    {"alt_digit",
     "\x1b"
     "5"},
    {"alt_cyrillic_letter", "\x1b\xd0\xb6"},
    {"ctrl_space", std::string(1, '\0')},
};

}  // namespace testing_support
