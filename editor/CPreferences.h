#pragma once
// The editor's own preferences: the values "Splash" and "Keyboard", and the "StartUp" profile
// section with "StartOnTaskBar" and "StartOnTaskBarAllowed", kept in one settings file of the user.

#include <QSettings>
#include <QString>

#include <optional>

class CPreferences {
public:
    // The user's settings file of the editor.
    CPreferences();
    // A settings file at path (tests).
    explicit CPreferences(const QString& path);

    // The text of a value; nullopt when it is missing or no text.
    std::optional<QString> ReadSetting(const QString& name);
    // False when the value could not be stored.
    bool WriteSetting(const QString& name, const QString& text);
    int GetProfileInt(const QString& section, const QString& key, int defaultValue);
    bool WriteProfileInt(const QString& section, const QString& key, int value);

private:
    QSettings settings_;
};
