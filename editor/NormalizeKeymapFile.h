#pragma once
// The canonical key-map line form: outside comment (";") and header ("[") lines, blanks and tabs are
// dropped except one on each side of "=", and a ";" ends the line. Every line ends with CR LF.

#include <string>
#include <string_view>

std::string NormalizeKeymapLine(std::string_view line);
// Every line of a key-map file's bytes in canonical form.
std::string NormalizeKeymapText(std::string_view bytes);
// Rewrites the file in canonical form (through a temporary file); false when it cannot be read or written.
bool NormalizeKeymapFile(const std::string& path);
