/*
 * Connects the rows of a KeymapPageTable with the lines of a key-map file. Making the controls and
 * loading their values are separate steps, each with its own flag, so a page can have controls
 * that are still empty. Widgets are found again through their control number, which serves as
 * object name. LoadBindings fills the fields, the "..." button changes only a field, and
 * OnKillActive carries the fields back to the CKeymapFile. The table, files and preferences are
 * held by reference and must outlive the page.
 */
#include "editor/CKeymapPage.h"

#include "editor/CEditorPlatform.h"
#include "editor/CKeyDefinitionDlg.h"
#include "editor/CKeymapFile.h"
#include "editor/COptionsFile.h"
#include "editor/CPreferences.h"
#include "editor/EditorArt.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kEditedKeymap = QStringLiteral("Default.kmp");

} // namespace

CKeymapPage::CKeymapPage(const KeymapPageTable& table, CKeymapFile& keymap, const COptionsFile& options,
                         CEditorPlatform& platform, CPreferences& preferences, QWidget* parent)
    : QWidget(parent), table_(table), keymap_(keymap), options_(options), platform_(platform), preferences_(preferences)
{
    setObjectName(QString::fromLatin1(table.className));
}

void CKeymapPage::MakeControls()
{
    // A second pass would add another set of controls with the same object names.
    if (controlsMade_)
        return;
    controlsMade_ = true;
    // Controls made while the page is hidden are shown in one pass with it.
    const bool visible = isVisible();
    if (visible)
        hide();
    BuildControls();
    if (visible)
        show();
}

void CKeymapPage::OnInitDialog()
{
    // Loading again would replace what the user has typed with the values in the key-map object.
    if (initialised_)
        return;
    initialised_ = true;
    // The controls must exist first, because LoadBindings uses the result of Edit without a null
    // check.
    MakeControls();
    LoadBindings();
    UpdateKeymapNote();
}

// Gives null for an unknown number, and for every number until the controls are made.
QLineEdit* CKeymapPage::Edit(int control) const { return findChild<QLineEdit*>(QString::number(control)); }

void CKeymapPage::BuildControls()
{
    auto* top = new QVBoxLayout(this);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("keymapNote"));
    note_->setWordWrap(true);
    note_->hide();
    top->addWidget(note_);
    auto* columns = new QHBoxLayout;
    top->addLayout(columns);
    for (const std::vector<KeymapGroup>& groups : table_.columns) {
        auto* column = new QVBoxLayout;
        columns->addLayout(column, 1);
        for (const KeymapGroup& group : groups) {
            auto* box = new QGroupBox(QString::fromLatin1(group.caption), this);
            auto* form = new QFormLayout(box);
            column->addWidget(box);
            for (int editNumber : group.edits) {
                // An edit number in a group that has no matching row is skipped.
                auto row = std::find_if(table_.rows.begin(), table_.rows.end(), [&](const KeymapRow& r) { return r.edit == editNumber; });
                if (row != table_.rows.end())
                    AddRow(*form, *row);
            }
        }
        column->addStretch();
    }
    if (!table_.notes.empty()) {
        // The notes go below the stretch of the last column, which puts them at its bottom. A
        // table with notes therefore needs at least one column.
        auto* notes = static_cast<QVBoxLayout*>(columns->itemAt(columns->count() - 1)->layout());
        auto* picture = new QLabel(this);
        picture->setPixmap(AboutPicture());
        notes->addWidget(picture);
        for (const char* text : table_.notes)
            notes->addWidget(new QLabel(QString::fromLatin1(text), this));
    }
}

void CKeymapPage::AddRow(QFormLayout& form, const KeymapRow& row)
{
    auto* line = new QHBoxLayout;
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(row.edit));
    auto* button = new QToolButton(this);
    button->setText(QStringLiteral("..."));
    button->setObjectName(QString::number(row.button));
    line->addWidget(edit);
    line->addWidget(button);
    auto* label = new QLabel(QString::fromLatin1(row.label), this);
    label->setBuddy(edit);
    form.addRow(label, line);
    if (!row.command) {
        // The game has no command for this row: nothing is read or written for it.
        edit->setEnabled(false);
        button->setEnabled(false);
        return;
    }
    // The handler keeps a reference into table_.rows, so that vector must not change while the
    // page lives.
    connect(button, &QToolButton::clicked, this, [this, &row] { EditBinding(row); });
}

void CKeymapPage::LoadBindings()
{
    // Rows named in loadFirst come first, then the rest in table order: with five rows and
    // loadFirst {3, 1} the order is 3, 1, 0, 2, 4.
    std::vector<size_t> order;
    for (int first : table_.loadFirst)
        order.push_back(static_cast<size_t>(first));
    for (size_t i = 0; i < table_.rows.size(); ++i)
        if (std::find(order.begin(), order.end(), i) == order.end())
            order.push_back(i);
    for (size_t i : order) {
        const KeymapRow& row = table_.rows[i];
        if (!row.command)
            continue;
        // A command without a binding shows as an empty field.
        std::optional<std::string> binding = keymap_.GetString(row.command, row.slot);
        Edit(row.edit)->setText(QString::fromLocal8Bit(binding.value_or(std::string())));
    }
}

bool CKeymapPage::OnKillActive()
{
    // The fields of a page that was never loaded are empty, and writing them would remove the
    // bindings of all its commands.
    if (!initialised_)
        return true;
    QStringList refused;
    for (const KeymapRow& row : table_.rows) {
        if (!row.command)
            continue;
        QString text = Edit(row.edit)->text();
        // A refused row does not stop the loop: the other rows are still stored, and one message
        // names all the refused ones.
        if (keymap_.SetString(row.command, row.slot, text.toLocal8Bit().toStdString()) == CIniFile::Refused)
            refused << QString::fromLatin1(row.label);
    }
    if (!refused.isEmpty())
        platform_.MessageBox(this,
                             QStringLiteral("These bindings were not stored: a key combination cannot hold \";\" "
                                            "nor begin with \"[\".\n\n") + refused.join('\n'),
                             CEditorPlatform::Buttons::Ok, CEditorPlatform::Icon::Warning);
    // The result is true even after a refusal. The refused text stays in its field and is tried
    // again on the next call.
    return true;
}

void CKeymapPage::EditBinding(const KeymapRow& row)
{
    std::optional<QString> keyboard = preferences_.ReadSetting(QStringLiteral("Keyboard"));
    // A missing setting means Qwerty; a stored value other than exactly "qwerty" selects Azerty.
    int layout = keyboard && *keyboard != QStringLiteral("qwerty") ? CKeyDefinitionDlg::Azerty : CKeyDefinitionDlg::Qwerty;
    // The result goes into the field only; the key-map object gets it at the next OnKillActive.
    CKeyDefinitionDlg dialog(platform_, this);
    dialog.SetCommand(QString::fromLatin1(row.command), layout);
    // OK with nothing composed empties the row.
    if (platform_.RunModal(dialog) == QDialog::Accepted)
        Edit(row.edit)->setText(dialog.GetCombination());
}

void CKeymapPage::UpdateKeymapNote()
{
    // The label does not exist until MakeControls has run.
    if (!note_)
        return;
    std::optional<std::string> current = options_.GetString("Current_Keymap", COptionsFile::Interface);
    QString name = current ? QString::fromLocal8Bit(*current).trimmed() : QString();
    // No name, or "default.KMP", hides the note; "My.kmp" shows it.
    bool other = !name.isEmpty() && name.compare(kEditedKeymap, Qt::CaseInsensitive) != 0;
    note_->setVisible(other);
    // The two-argument arg fills both places in one pass, so a "%2" within the file name is left
    // as it is.
    if (other)
        note_->setText(QStringLiteral("The game reads the key map \"%1\" (Key Map File on the Game page), not %2: "
                                      "it will not read these edits.")
                           .arg(name, kEditedKeymap));
}
