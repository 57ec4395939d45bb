#pragma once
// Key codes and their texts. A key code is 16 bits: the virtual-key code in bits 0 to 7, 0x100
// Shift, 0x200 Alt, 0x400 Ctrl, 0x800 the extended key of a pair; 0 is no key.

#include <cstdint>
#include <string>

namespace keycode {
constexpr std::uint16_t Shift = 0x100;
constexpr std::uint16_t Alt = 0x200;
constexpr std::uint16_t Ctrl = 0x400;
constexpr std::uint16_t Extended = 0x800;
} // namespace keycode

// The code of a key text such as "ctrl+alt+Delete", "SHIFT+!" or "F5"; "undefined" gives 0. The
// text is changed in place: it ends up upper-cased without its modifier words, as bindings keep
// it. A key the name table does not hold shows the key-map error box and gives 0.
std::uint16_t parseKeyCombination(std::string& text);
// The text of a code ("CTRL+", "ALT+", then "SHIFT+" unless the key has a shifted symbol that
// stands for it, then the key's name); empty when the code names no key.
std::string keyNameFromCode(std::uint16_t code);
// Whether a bare upper-cased key text is one a key-map file may not bind (ESC, ESCAPE, F1-F12).
bool isReservedKeyName(const std::string& upperText);
