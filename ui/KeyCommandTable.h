#pragma once
// The key map as the key-definition windows see it: its commands in list order with their
// categories, a binding added from a key event, and a way back to the key map as its file has it.

#include <string>

struct GumpEvent;

class KeyCommandTable {
public:
    virtual ~KeyCommandTable() = default;
    virtual int count() const = 0;
    virtual std::string name(int command) const = 0;
    virtual int category(int command) const = 0;
    // Binds the key of a key event (its key-map code) to the command.
    virtual void bindKey(int command, const GumpEvent& event) = 0;
    // Drops the keys bound since the windows opened: the key map as its file gives it.
    virtual void reload() = 0;
};
