#pragma once
// The common pattern of the four settings pages: the controls are built and filled from the
// settings file when the page is first shown, reloaded on request, and written back when the page
// stops being the active one. Every value is written each time the page is left, in the page's write
// order; a key the file lacks is added with the value the control shows.

#include "editor/SettingsField.h"

#include <QString>
#include <QWidget>

#include <vector>

class COptionsFile;
class QLabel;

class CSettingsPage : public QWidget {
    Q_OBJECT
public:
    CSettingsPage(COptionsFile& file, const bool& tooltipFlag, std::vector<FieldSpec> fields,
                  std::vector<const char*> writeOrder, QWidget* parent = nullptr);

    bool IsInitialised() const { return initialised_; }
    // Makes the page's controls, empty, once; the sheet makes every page's controls before it
    // opens, so that it opens large enough for each.
    void MakeControls();
    // Makes the controls when not yet made, prepares and loads them; runs once, when the page is
    // first shown.
    void OnInitDialog();
    void LoadSettings();
    // Writes every control's value into the settings file.
    bool OnKillActive();
    void EnableTooltips();

    // The control numbered number (its object name), or null.
    QWidget* Control(int number) const;

protected:
    struct Field {
        const FieldSpec* spec = nullptr;
        QWidget* widget = nullptr;
        QLabel* valueLabel = nullptr;
        QString loaded;       // the control's state right after loading
        long long stored = 0; // kilobytes and seconds: the number read (-1 for a missing key)
    };

    COptionsFile& File() { return file_; }
    Field* FindField(int control);
    // Page-specific lists and controls before the first load, page-specific work after every load,
    // and a write-order entry that names no field of the page: a page without any does nothing.
    virtual void PrepareLists() {}
    virtual void AfterLoad() {}
    virtual void WriteExtra(const char*) {}

private:
    void BuildControls();
    QWidget* CreateControl(Field& field);
    QString State(const Field& field) const;
    void LoadField(Field& field);
    void WriteField(Field& field);

    COptionsFile& file_;
    const bool& tooltipFlag_;
    std::vector<FieldSpec> specs_;
    std::vector<const char*> writeOrder_;
    std::vector<Field> fields_;
    bool initialised_ = false;
    bool controlsMade_ = false;
};
