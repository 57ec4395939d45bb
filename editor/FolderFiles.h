#pragma once
// Files of the editor's folder, found by name without regard to case (the game and the editor
// spell "Default.kmp" differently).

#include <QString>

// The path of the file named name in folder: the exact spelling when it exists, else the first
// entry that differs only in case; empty when there is none.
QString FindFileInFolder(const QString& folder, const QString& name);
