#pragma once
// One named keyboard command: its handler, the category it is listed under and its key bindings,
// kept in ascending code order (equal codes in the order they were added).

#include <cstdint>
#include <string>
#include <vector>

// A command's handler; event is the GumpEvent of the key (its key and modifiers words are read).
using KeyCommandHandler = int (*)(const void* event);

struct KeyBinding {
    std::string text;        // the key part as parsed: upper-cased, modifier words removed
    std::uint16_t code = 0;  // 0: no key
};

class KeyCommand {
public:
    static constexpr int FileOnlyCategory = 0xFFFF; // named only by the key-map file

    KeyCommand(std::string name, KeyCommandHandler handler, int category);

    // A binding from a key text ("undefined" gives code 0); the stored text is the parsed one.
    void addBinding(const std::string& keyText);
    // A binding from a code, with the code's key text.
    void addBindingCode(std::uint16_t code);
    bool hasBinding(std::uint16_t code) const;

    std::string name;
    KeyCommandHandler handler = nullptr;
    int category = 0;
    std::vector<KeyBinding> bindings;

private:
    void insertBinding(KeyBinding binding);
};
