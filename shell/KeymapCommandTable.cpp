/*
 * Shows the key map to the key-definition window as numbered rows, which are positions in the
 * manager's command list, and can put back the bindings noted when the table was built. Each call
 * looks its row up afresh; a number out of range gives an empty name, category -1 or no binding.
 * The key command at the end builds the table and opens the window on it.
 */
#include "shell/KeymapCommandTable.h"

#include <memory>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpEvent.h"
#include "core/CrashBox.h"
#include "shell/KeymapManager.h"
#include "ui/KeyDefinitionGump.h"

KeymapCommandTable::KeymapCommandTable(KeymapManager& keymap) : keymap_(keymap)
{
    // The notes go by name and not by position, because registering a command can shift the others
    // along the list.
    for (const auto& command : keymap_.commands())
        noted_.emplace_back(command->name, command->bindings);
}

KeyCommand* KeymapCommandTable::at(int command) const
{
    const auto& commands = keymap_.commands();
    return command >= 0 && command < static_cast<int>(commands.size()) ? commands[static_cast<std::size_t>(command)].get()
                                                                        : nullptr;
}

int KeymapCommandTable::count() const
{
    return static_cast<int>(keymap_.commands().size());
}

std::string KeymapCommandTable::name(int command) const
{
    const KeyCommand* found = at(command);
    return found ? found->name : std::string();
}

int KeymapCommandTable::category(int command) const
{
    const KeyCommand* found = at(command);
    return found ? found->category : -1;
}

void KeymapCommandTable::bindKey(int command, const GumpEvent& event)
{
    if (KeyCommand* found = at(command))
        found->addBindingCode(KeymapManager::keyCodeFromEvent(event));
}

void KeymapCommandTable::reload()
{
    for (const auto& command : keymap_.commands()) {
        // A command that was registered after the notes were taken has none, and is left without
        // bindings.
        command->bindings.clear();
        for (const auto& [name, bindings] : noted_)
            if (name == command->name) {
                command->bindings = bindings;
                break;
            }
    }
}

int openKeyDefinitions(const void* event)
{
    // One table for the game's one window; a new window notes the bindings afresh.
    static std::unique_ptr<KeymapCommandTable> table;
    const auto* key = static_cast<const GumpEvent*>(event);
    if (!key || !(key->modifiers & GumpEvent::Press) || (key->modifiers & GumpEvent::Repeat) || !keymapManager)
        return 0;
    Gump* top = gumpDispatcher ? gumpDispatcher->getTopGump() : nullptr;
    if (!top)
        return 0;
    // With a window already open nothing happens: replacing the table below would destroy the one
    // that window was given.
    for (Gump* child = top->children.first(); child; child = GumpList::after(child))
        if (dynamic_cast<KeyDefinitionGump*>(child))
            return 0;
    table = std::make_unique<KeymapCommandTable>(*keymapManager);
    new KeyDefinitionGump(top, *table);
    logMessage("keys: definition window open\n");
    return 0;
}
