#pragma once
// One value of options.ini. The objects are static data: kind and default are in place before
// main, reading the file overwrites the value, and code elsewhere reads the value field directly.

#include <cstdint>

class Setting {
public:
    enum Kind : std::int32_t { Integer = 1, String = 2 };

    std::int32_t kind;
    char section[32] = {}; // filled in when the settings are read
    char key[32] = {};

    // Stores the current value under section and key in the ini file at iniPath; false when the
    // file could not be written.
    virtual bool write(const char* iniPath) const = 0;

protected:
    constexpr explicit Setting(Kind k) : kind(k) {}
    constexpr Setting(const Setting&) = default;
    constexpr Setting& operator=(const Setting&) = default;
    constexpr ~Setting() = default;
};

// Written as unsigned decimal text (-1 as 4294967295, which reads back as -1).
class IntSetting : public Setting {
public:
    constexpr explicit IntSetting(std::int32_t defaultValue) : Setting(Integer), value(defaultValue) {}

    std::int32_t value;

    bool write(const char* iniPath) const override;
};

// Read like an IntSetting, but never written: the game neither creates nor changes its key.
class HiddenIntSetting : public IntSetting {
public:
    constexpr explicit HiddenIntSetting(std::int32_t defaultValue) : IntSetting(defaultValue) {}

    bool write(const char* iniPath) const override;
};

class StringSetting : public Setting {
public:
    static constexpr int capacity = 100; // at most 99 characters and the terminating zero

    constexpr explicit StringSetting(const char* defaultValue) : Setting(String)
    {
        for (int i = 0; i < capacity - 1 && defaultValue[i] != '\0'; ++i)
            value[i] = defaultValue[i];
    }

    char value[capacity] = {};

    bool write(const char* iniPath) const override;
};
