// The notebook's signs in plain text, for a codeset that lacks them: √ as sqrt, x² as x^2, x₁
// as x1, − as -, · as *, ± as +-, ≈ as ~, ✓ as "верно", — as -, « » as << >>. Each sign is
// replaced only where the codeset lacks it, so that a codeset with √ and ² (KOI8-R) keeps them,
// and nothing ever becomes a "?".
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace console {

// Whether the codeset written has the character of this code point.
using CodesetHas = std::function<bool(char32_t)>;

// `utf8` with each sign that `has` says the codeset lacks written in plain text. The radicand
// follows √ either in parentheses, √(9/4) -> sqrt(9/4), or as a run of digits or letters,
// √12 -> sqrt(12), with a * after a factor before it, 4√2 -> 4*sqrt(2); a run of superscripts goes
// as a whole when the codeset lacks any of them, 10⁻⁷ -> 10^-7. Every other character, and a byte
// that is no UTF-8, stays as it is.
std::string with_fallbacks(std::string_view utf8, const CodesetHas& has);

// `utf8` in Windows-1251, a "?" for each character, or byte that is no UTF-8, that it lacks.
std::string windows_1251_of(std::string_view utf8);

}  // namespace console
