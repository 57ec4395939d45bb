#pragma once
// The on-screen keyboard that composes a key combination for one command: each key button appends
// its key name, joined by "+". OK hands the combination back; Cancel, Escape or the close box
// hand back nothing.

#include <QDialog>
#include <QString>

class CEditorPlatform;
class QLabel;
class QLineEdit;

class CKeyDefinitionDlg : public QDialog {
    Q_OBJECT
public:
    enum Layout { Qwerty = 0, Azerty = 1 };

    CKeyDefinitionDlg(CEditorPlatform& platform, QWidget* parent = nullptr);

    void SetCommand(const QString& command, int layout);
    QString GetCombination() const { return combination_; }
    void AppendKey(const QString& name);
    // The key name a button appends in the current layout; empty when it appends nothing.
    QString KeyNameOf(int control) const;

    void accept() override;

private:
    void BuildKeyboard();
    void ApplyLayout();

    CEditorPlatform& platform_;
    QLabel* command_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QString combination_;
    bool qwerty_ = true;
};
