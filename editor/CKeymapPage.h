#pragma once
// A key-map page: one row per command with its binding text and a "..." button that opens the
// on-screen keyboard. The page loads its rows once, when first shown, and writes every row back
// into the key-map file each time it stops being the active page (an empty row removes every line
// of its command).

#include "editor/KeymapRow.h"

#include <QWidget>

#include <functional>

class CEditorPlatform;
class CKeymapFile;
class COptionsFile;
class CPreferences;
class QFormLayout;
class QLabel;
class QLineEdit;

class CKeymapPage : public QWidget {
    Q_OBJECT
public:
    CKeymapPage(const KeymapPageTable& table, CKeymapFile& keymap, const COptionsFile& options, CEditorPlatform& platform,
                CPreferences& preferences, QWidget* parent = nullptr);

    bool IsInitialised() const { return initialised_; }
    // Makes the page's controls, empty, once (the sheet makes every page's before it opens).
    void MakeControls();
    // Makes the controls when not yet made and loads the bindings; runs once, when the page is
    // first shown.
    void OnInitDialog();
    void LoadBindings();
    bool OnKillActive();
    // The "..." button of the row that binds command.
    void EditBinding(const KeymapRow& row);
    QLineEdit* Edit(int control) const;
    // Says whether the game reads another key map than the one edited here.
    void UpdateKeymapNote();

private:
    void BuildControls();
    void AddRow(QFormLayout& form, const KeymapRow& row);

    const KeymapPageTable& table_;
    CKeymapFile& keymap_;
    const COptionsFile& options_;
    CEditorPlatform& platform_;
    CPreferences& preferences_;
    QLabel* note_ = nullptr;
    bool initialised_ = false;
    bool controlsMade_ = false;
};
