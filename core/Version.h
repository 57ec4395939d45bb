#pragma once

// The program's version text, for example "1.19f"; composed once at program entry.
constexpr int VersionTextSize = 16;
extern char versionText[VersionTextSize];

void composeVersionText();
// Answers versionText.
const char* getVersionString();
