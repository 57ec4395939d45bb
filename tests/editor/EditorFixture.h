#pragma once
// A game folder with a full options.ini and Default.kmp, the editor's preferences in a file of the
// folder, a scripted desktop, and the editor started over them.

#include "editor/CPreferences.h"
#include "editor/CSetupApp.h"
#include "tests/editor/FakePlatform.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <string>

class CSetupSheet;
class QWidget;

// Every key the editor requires, each section once, CR LF ends; the Performance page, shown at
// start, writes its values back unchanged.
std::string FullOptionsIni();
std::string SampleKeymap();

struct EditorFixture {
    EditorFixture();
    // Writes the two files (unless empty) and starts the editor; false when it refused to start.
    bool Start(const std::string& options = FullOptionsIni(), const std::string& keymap = SampleKeymap());
    CSetupSheet& Sheet();
    // Shows tab index and answers its page.
    QWidget* ShowTab(int index);
    std::string OptionsOnDisk() const;
    std::string KeymapOnDisk() const;

    testsupport::TempDir dir;
    FakePlatform platform;
    CPreferences preferences;
    std::unique_ptr<CSetupApp> app;
};
