#pragma once
// One row of a settings page: the control, its label, the key it stands for and how the stored
// value is shown.

#include <vector>

enum class FieldType {
    Check,    // 1 checked, anything else unchecked
    Integer,  // number field
    Kilo,     // bytes shown as kilobytes (divided by 1024)
    Milli,    // milliseconds shown as seconds (divided by 1000)
    Real100,  // a real shown times 100
    Combo,    // a number chosen by its text
    Language, // a language code chosen by its name
    Text,     // a text field; empty removes the key
    ReadOnly, // a text that is only shown
    Volume,   // a slider 0 to 100 with its number beside it
    Gamma,    // a slider holding a real times 100, with its number beside it
    VideoMode // the display-mode list (the Game page's own handling)
};

struct ComboItem {
    long long number = 0;
    const char* text = "";
    const char* code = ""; // Language: the stored code
};

struct FieldSpec {
    int control = 0;
    const char* label = "";
    const char* key = "";
    int slot = 0;
    FieldType type = FieldType::Integer;
    const char* group = "";
    int spin = 0; // spin button or value label number; 0 for none
    long long minimum = 0;
    long long maximum = 0;
    std::vector<ComboItem> items = {};
    bool sorted = false;
    bool hidden = false;
    const char* tooltip = nullptr;
    const char* unit = nullptr;
};
