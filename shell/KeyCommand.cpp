/*
 * Keeps a command's bindings sorted by code whichever way they arrive: a key text is parsed, a
 * code is given its text, and both then go through insertBinding.
 */
#include "shell/KeyCommand.h"

#include "shell/KeyNames.h"

#include <algorithm>

KeyCommand::KeyCommand(std::string commandName, KeyCommandHandler commandHandler, int commandCategory)
    : name(std::move(commandName)), handler(commandHandler), category(commandCategory)
{
}

void KeyCommand::insertBinding(KeyBinding binding)
{
    // Landing after equal codes keeps them in the order they were added.
    const auto at = std::upper_bound(bindings.begin(), bindings.end(), binding.code,
                                     [](std::uint16_t code, const KeyBinding& b) { return code < b.code; });
    bindings.insert(at, std::move(binding));
}

void KeyCommand::addBinding(const std::string& keyText)
{
    KeyBinding binding{keyText, 0};
    // Parsing rewrites binding.text in place, so it has to come before the move into the list.
    binding.code = parseKeyCombination(binding.text);
    insertBinding(std::move(binding));
}

void KeyCommand::addBindingCode(std::uint16_t code)
{
    insertBinding(KeyBinding{keyNameFromCode(code), code});
}

bool KeyCommand::hasBinding(std::uint16_t code) const
{
    return std::any_of(bindings.begin(), bindings.end(), [code](const KeyBinding& b) { return b.code == code; });
}
