/*
 * Builds, fills and writes back a settings page from a table of field specifications, so that a
 * derived page supplies mainly data. MakeControls creates a control for each specification;
 * OnInitDialog follows it with the lists, the first load and the tooltips. LoadSettings brings
 * values from the settings file into the controls, scaled for display, and OnKillActive takes the
 * reverse path through State and WriteField in the page's write order. A control's object name is
 * its number, which is how Control finds it.
 */
#include "editor/CSettingsPage.h"

#include "editor/COptionsFile.h"
#include "editor/CSpinEdit.h"
#include "editor/GroupedLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>

namespace {

QString TipText(const char* text) { return QString::fromLatin1(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// Multiplies without overflow by testing against the limit divided by the factor first, and stops
// at the limits of long long. With factor 1024, a value above 9007199254740991 gives LLONG_MAX.
// The factor must be positive.
long long Scaled(long long value, long long factor)
{
    if (value > LLONG_MAX / factor)
        return LLONG_MAX;
    if (value < LLONG_MIN / factor)
        return LLONG_MIN;
    return value * factor;
}

// A real as the field shows it: at most six significant digits.
QString ShowReal(double value) { return QString::asprintf("%g", value); }

} // namespace

// No control is made here. The file and the tooltip flag are kept as references and must outlive
// the page. Fields later point into specs_, so that vector must not change once the controls are
// built.
CSettingsPage::CSettingsPage(COptionsFile& file, const bool& tooltipFlag, std::vector<FieldSpec> fields,
                             std::vector<const char*> writeOrder, QWidget* parent)
    : QWidget(parent), file_(file), tooltipFlag_(tooltipFlag), specs_(std::move(fields)), writeOrder_(std::move(writeOrder))
{
}

void CSettingsPage::MakeControls()
{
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

// The order matters: PrepareLists needs the controls, and a combo box can select a stored value
// only when its list already holds it.
void CSettingsPage::OnInitDialog()
{
    if (initialised_)
        return;
    initialised_ = true;
    MakeControls();
    PrepareLists();
    LoadSettings();
    EnableTooltips();
}

QWidget* CSettingsPage::Control(int number) const
{
    return findChild<QWidget*>(QString::number(number));
}

CSettingsPage::Field* CSettingsPage::FindField(int control)
{
    for (Field& field : fields_)
        if (field.spec->control == control)
            return &field;
    return nullptr;
}

void CSettingsPage::BuildControls()
{
    GroupedLayout groups(this, new QGridLayout(this));
    fields_.reserve(specs_.size());
    for (const FieldSpec& spec : specs_) {
        Field& field = fields_.emplace_back();
        field.spec = &spec;
        QFormLayout* form = groups.Form(QString::fromLatin1(spec.group));
        QWidget* control = CreateControl(field);
        // A slider brings its own value label, which takes the place beside the control; a
        // separate unit label is made only for the other types.
        QWidget* extra = field.valueLabel;
        if (!extra && spec.unit)
            extra = new QLabel(QString::fromLatin1(spec.unit), this);
        QHBoxLayout* line = nullptr;
        if (extra) {
            line = new QHBoxLayout;
            line->addWidget(control, 1);
            line->addWidget(extra);
        }
        // A check box carries its label text itself, so it gets the whole row.
        if (spec.type == FieldType::Check) {
            form->addRow(control);
        } else {
            auto* label = new QLabel(QString::fromLatin1(spec.label), this);
            label->setBuddy(control);
            if (line)
                form->addRow(label, line);
            else
                form->addRow(label, control);
            if (spec.hidden)
                label->hide();
        }
        // A hidden field still has its control, so it is loaded and written like a visible one and
        // its value goes through the page unseen.
        if (spec.hidden) {
            control->hide();
            if (extra)
                extra->hide();
        }
    }
}

QWidget* CSettingsPage::CreateControl(Field& field)
{
    const FieldSpec& spec = *field.spec;
    QWidget* widget = nullptr;
    switch (spec.type) {
    case FieldType::Check:
        widget = new QCheckBox(QString::fromLatin1(spec.label), this);
        break;
    case FieldType::Integer:
    case FieldType::Kilo:
    case FieldType::Milli:
    case FieldType::Real100: {
        auto* spin = new CSpinEdit(spec.type == FieldType::Real100, this);
        spin->SetRange(spec.minimum, spec.maximum);
        widget = spin;
        break;
    }
    case FieldType::Combo:
    case FieldType::Language:
    case FieldType::VideoMode: {
        auto* combo = new QComboBox(this);
        // Only this copy is sorted. The box's index therefore need not match the index in
        // spec.items, and loading and writing match entries by text.
        std::vector<ComboItem> items = spec.items;
        if (spec.sorted)
            std::stable_sort(items.begin(), items.end(),
                             [](const ComboItem& a, const ComboItem& b) { return qstricmp(a.text, b.text) < 0; });
        for (const ComboItem& item : items)
            combo->addItem(QString::fromLatin1(item.text));
        // A box with entries would otherwise select its first one. Without a selection its text is
        // empty, so WriteField does not take the first entry for a stored value.
        combo->setCurrentIndex(-1);
        widget = combo;
        break;
    }
    case FieldType::Text:
    case FieldType::ReadOnly: {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(spec.type == FieldType::ReadOnly);
        widget = edit;
        break;
    }
    case FieldType::Volume:
    case FieldType::Gamma: {
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(static_cast<int>(spec.minimum), static_cast<int>(spec.maximum));
        field.valueLabel = new QLabel(QString::fromLatin1(spec.unit ? spec.unit : ""), this);
        // The number beside the slider is named after spec.spin, so Control can find it as well.
        field.valueLabel->setObjectName(QString::number(spec.spin));
        QLabel* valueLabel = field.valueLabel;
        // Qt sends valueChanged only when the value really changes, so a slider set to the
        // position it already has leaves the label as it is.
        connect(slider, &QSlider::valueChanged, valueLabel, [valueLabel](int value) { valueLabel->setNum(value); });
        widget = slider;
        break;
    }
    }
    widget->setObjectName(QString::number(spec.control));
    field.widget = widget;
    return widget;
}

// Gives the control's content as text, the common form that LoadSettings remembers in loaded and
// WriteField compares and parses.
QString CSettingsPage::State(const Field& field) const
{
    switch (field.spec->type) {
    case FieldType::Check: return static_cast<QCheckBox*>(field.widget)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Integer:
    case FieldType::Kilo:
    case FieldType::Milli:
    case FieldType::Real100: return static_cast<CSpinEdit*>(field.widget)->Text();
    case FieldType::Combo:
    case FieldType::Language:
    case FieldType::VideoMode: return static_cast<QComboBox*>(field.widget)->currentText();
    case FieldType::Text:
    case FieldType::ReadOnly: return static_cast<QLineEdit*>(field.widget)->text();
    case FieldType::Volume: return QString::number(static_cast<QSlider*>(field.widget)->value());
    // The number beside the slider: set by loading and by moving the slider, so a stored value
    // outside the slider's range is kept until the slider moves.
    case FieldType::Gamma: return field.valueLabel->text();
    }
    return {};
}

// The state is recorded twice: first so that AfterLoad finds a current one, then again because
// AfterLoad may change controls. WriteField relies on loaded being exactly what the field showed
// after loading.
void CSettingsPage::LoadSettings()
{
    for (Field& field : fields_) {
        LoadField(field);
        field.loaded = State(field);
    }
    AfterLoad();
    for (Field& field : fields_)
        field.loaded = State(field);
}

void CSettingsPage::LoadField(Field& field)
{
    const FieldSpec& spec = *field.spec;
    const std::string key = spec.key;
    // A missing key reads as -1, which leaves a check box clear and appears as a number in the
    // other fields.
    auto integer = [&] { return file_.GetInteger(key, spec.slot).value_or(-1); };
    switch (spec.type) {
    case FieldType::Check:
        // Only a stored 1 ticks the box; 0, 2 and a missing key all leave it clear.
        static_cast<QCheckBox*>(field.widget)->setChecked(integer() == 1);
        break;
    case FieldType::Integer:
        static_cast<CSpinEdit*>(field.widget)->SetText(QString::number(integer()));
        break;
    // The stored number taken as an unsigned 32-bit one: a stored -1 shows 4194303 kilobytes.
    case FieldType::Kilo:
        field.stored = integer();
        static_cast<CSpinEdit*>(field.widget)->SetText(QString::number(static_cast<std::uint32_t>(field.stored) >> 10));
        break;
    case FieldType::Milli:
        field.stored = integer();
        // A stored 45000 shows as 45, and a stored -1 as 4294967, since 4294967295 is divided by
        // 1000.
        static_cast<CSpinEdit*>(field.widget)->SetText(QString::number(static_cast<std::uint32_t>(field.stored) / 1000));
        break;
    case FieldType::Real100:
        // The file holds a fraction and the field shows a hundred times as much: 0.75 appears as
        // 75, and a missing key as -100.
        static_cast<CSpinEdit*>(field.widget)->SetText(ShowReal(file_.GetReal(key, spec.slot).value_or(-1.0) * 100.0));
        break;
    case FieldType::Combo: {
        auto* combo = static_cast<QComboBox*>(field.widget);
        long long value = integer();
        for (const ComboItem& item : spec.items)
            if (item.number == value)
                combo->setCurrentIndex(combo->findText(QString::fromLatin1(item.text), Qt::MatchExactly));
        break;
    }
    case FieldType::Language: {
        auto* combo = static_cast<QComboBox*>(field.widget);
        std::optional<std::string> code = file_.GetString(key, spec.slot);
        for (const ComboItem& item : spec.items)
            if (code && *code == item.code)
                combo->setCurrentIndex(combo->findText(QString::fromLatin1(item.text), Qt::MatchExactly));
        break;
    }
    case FieldType::Text:
    case FieldType::ReadOnly:
        static_cast<QLineEdit*>(field.widget)
            ->setText(QString::fromLocal8Bit(file_.GetString(key, spec.slot).value_or(std::string())));
        break;
    case FieldType::Volume:
    case FieldType::Gamma: {
        // A gamma of 1.25 becomes 125, with further decimals cut off. The real is limited to a
        // thousand million either way before scaling, so that a huge stored number still fits the
        // integer conversion.
        long long value = spec.type == FieldType::Volume
                              ? integer()
                              : static_cast<long long>(std::trunc(std::clamp(file_.GetReal(key, spec.slot).value_or(-1.0), -1e9, 1e9) * 100.0));
        auto* slider = static_cast<QSlider*>(field.widget);
        slider->setValue(static_cast<int>(std::clamp<long long>(value, slider->minimum(), slider->maximum())));
        // This must follow setValue, whose signal writes the limited slider position into the
        // label. With a slider ending at 200, a stored 250 puts the slider at 200 and the label
        // back to 250, and State returns 250 for a gamma field.
        field.valueLabel->setText(QString::number(value));
        break;
    }
    // This class makes the box for a video mode but neither loads nor writes its value.
    case FieldType::VideoMode:
        break;
    }
}

bool CSettingsPage::OnKillActive()
{
    // The controls may already exist, still empty, because MakeControls can run long before the
    // first load. Writing them now would replace stored settings with blanks and zeros.
    if (!initialised_)
        return true;
    for (const char* key : writeOrder_) {
        // Keys are compared by content, not by pointer. A field whose key is absent from
        // writeOrder_ is not written, and a key without a field goes to the page's WriteExtra.
        auto it = std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return std::strcmp(f.spec->key, key) == 0; });
        if (it == fields_.end()) {
            WriteExtra(key);
            continue;
        }
        WriteField(*it);
    }
    return true;
}

void CSettingsPage::WriteField(Field& field)
{
    const FieldSpec& spec = *field.spec;
    const std::string key = spec.key;
    QString state = State(field);
    bool ok = false;
    switch (spec.type) {
    case FieldType::Check:
        file_.SetInteger(key, spec.slot, state == QStringLiteral("1") ? 1 : 0);
        break;
    case FieldType::Integer:
    case FieldType::Kilo:
    case FieldType::Milli: {
        long long value = state.toLongLong(&ok);
        // Text that is no whole number, such as an empty field, leaves the stored value untouched.
        if (!ok)
            break;
        if (spec.type == FieldType::Integer) {
            file_.SetInteger(key, spec.slot, value);
            break;
        }
        // A stored -1 shown as 4294967 scales to 4294967000, beyond INT32_MAX, so an unchanged
        // field puts -1 back. If the user typed 5000000 instead, the result is limited to
        // 2147483647.
        long long scaled = Scaled(value, spec.type == FieldType::Kilo ? 1024 : 1000);
        // Beyond the 32 bits the game reads: the stored number while the field still shows what it
        // gave (a stored -1 shows as the unsigned number), else the nearest 32-bit one.
        if (scaled < INT32_MIN || scaled > INT32_MAX)
            scaled = state == field.loaded ? field.stored : std::clamp<long long>(scaled, INT32_MIN, INT32_MAX);
        file_.SetInteger(key, spec.slot, scaled);
        break;
    }
    case FieldType::Real100: {
        // The reverse of loading: 75 is stored as 0.75, and text that is no number stores nothing.
        double value = state.toDouble(&ok);
        if (ok)
            file_.SetValue(key, spec.slot, value / 100.0, CIniFile::Real);
        break;
    }
    case FieldType::Combo:
    case FieldType::Language:
        for (const ComboItem& item : spec.items) {
            // An entry is recognised by its shown text. An empty selection matches no entry that
            // has a text, so an unknown stored value is not replaced by a guess.
            if (state != QString::fromLatin1(item.text))
                continue;
            if (spec.type == FieldType::Combo)
                file_.SetInteger(key, spec.slot, item.number);
            else
                file_.SetString(key, spec.slot, item.code);
        }
        break;
    case FieldType::Text:
        // The same local 8-bit encoding is used for loading, so text keeps its bytes on the way
        // through the field as long as that encoding can express it.
        file_.SetString(key, spec.slot, state.toLocal8Bit().toStdString());
        break;
    case FieldType::Volume:
        file_.SetInteger(key, spec.slot, state.toLongLong());
        break;
    case FieldType::Gamma:
        // The label's number is used, so 125 is stored as 1.25 and a value outside the slider's
        // range survives.
        file_.SetValue(key, spec.slot, state.toDouble() / 100.0, CIniFile::Real);
        break;
    case FieldType::ReadOnly:
    case FieldType::VideoMode:
        break;
    }
}

void CSettingsPage::EnableTooltips()
{
    for (Field& field : fields_) {
        // With the flag off the tip is set to an empty string, which removes a tooltip shown
        // before.
        QString tip = field.spec->tooltip && tooltipFlag_ ? TipText(field.spec->tooltip) : QString();
        field.widget->setToolTip(tip);
    }
}
