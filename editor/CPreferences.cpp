/*
 * Keeps small user preferences in an INI file through QSettings: texts under the Setup group,
 * integers under a group the caller names. Each write is synced at once, so its result can tell
 * whether the file took the value.
 */
#include "editor/CPreferences.h"

namespace {

const QString kSetupKey = QStringLiteral("Setup/");

} // namespace

CPreferences::CPreferences()
    : settings_(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Pelmarq"), QStringLiteral("Tavorin Roduduza Setup"))
{
}

CPreferences::CPreferences(const QString& path) : settings_(path, QSettings::IniFormat) {}

std::optional<QString> CPreferences::ReadSetting(const QString& name)
{
    QVariant value = settings_.value(kSetupKey + name);
    // An INI value with an unquoted comma is read as a string list, which counts as no text here.
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool CPreferences::WriteSetting(const QString& name, const QString& text)
{
    settings_.setValue(kSetupKey + name, text);
    settings_.sync();
    return settings_.status() == QSettings::NoError;
}

int CPreferences::GetProfileInt(const QString& section, const QString& key, int defaultValue)
{
    bool ok = false;
    // A missing value fails the conversion just as the text "abc" does, so both give the default.
    int value = settings_.value(section + '/' + key).toInt(&ok);
    return ok ? value : defaultValue;
}

bool CPreferences::WriteProfileInt(const QString& section, const QString& key, int value)
{
    settings_.setValue(section + '/' + key, value);
    settings_.sync();
    return settings_.status() == QSettings::NoError;
}
