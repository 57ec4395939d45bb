#pragma once
// The 87 keys a settings file must hold (anywhere, outside comments) before the editor opens it.

#include <array>

extern const std::array<const char*, 87> RequiredKeys;
