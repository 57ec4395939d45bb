#pragma once
// The key-definition window: every command of the key map listed under its category's heading,
// with OK and Cancel. Choosing a command opens a KeyCaptureGump that binds the next key pressed
// to it; OK keeps the new bindings, Cancel drops them (the key map as its file gives it).

#include <string>
#include <vector>

#include "Gumps/FramedGump.h"

class KeyCaptureGump;
class KeyCommandListGump;
class KeyCommandTable;
class TextButtonGump;

class KeyDefinitionGump : public FramedGump {
public:
    static constexpr int OkButton = 1;
    static constexpr int CancelButton = 2;
    static constexpr int ListSerial = 3;

    // Under parent at (20, 20, 420, 220); the table is borrowed for the window's life.
    KeyDefinitionGump(Gump* parent, KeyCommandTable& table);
    ~KeyDefinitionGump() override;

    void draw(const Rect* clip, int x, int y) override;
    int onActivate(GumpEvent* event) override;
    // Closes an open prompt too.
    void close() override;

    // The heading of a command category.
    static const char* categoryHeading(int category);
    // The rows again from the table: a heading (after a blank row, but for the first) wherever the
    // category changes, then one row per command.
    void fillRows();
    // A command row's text: its name followed by " = ".
    static std::string rowText(const std::string& name);

    int rowCount() const { return static_cast<int>(rowTexts_.size()); }
    const std::string& rowTextAt(int row) const { return rowTexts_[static_cast<std::size_t>(row)]; }
    // The command of a row; -1 for heading and blank rows and rows outside the list.
    int rowCommand(int row) const;
    bool changed() const { return changed_; }
    KeyCaptureGump* capture() const { return capture_; }
    KeyCommandListGump* list() const { return list_; }
    KeyCommandTable& table() { return table_; }

    // Called by the capture gump: its key was bound to the row's command.
    void keyCaptured(int row);
    // Called by the capture gump as it goes.
    void captureClosed(const KeyCaptureGump* capture);

private:
    KeyCommandTable& table_;
    TextButtonGump* ok_ = nullptr;
    TextButtonGump* cancel_ = nullptr;
    KeyCommandListGump* list_ = nullptr;
    KeyCaptureGump* capture_ = nullptr;
    bool changed_ = false;
    std::vector<int> rowCommands_;
    std::vector<std::string> rowTexts_;
    std::vector<const char*> rowPointers_;
};
