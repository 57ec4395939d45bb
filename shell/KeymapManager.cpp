#include "shell/KeymapManager.h"

#include <strings.h>

KeymapManager* keymapManager = nullptr;

KeymapManager::KeymapManager()
{
    keymapManager = this;
}

KeymapManager::~KeymapManager()
{
    if (keymapManager == this)
        keymapManager = nullptr;
}

void KeymapManager::insertInOrder(Command command)
{
    auto at = commands_.begin();
    for (; at != commands_.end(); ++at) {
        if (at->category > command.category)
            break;
        if (at->category == command.category && strcasecmp(at->name.c_str(), command.name.c_str()) > 0)
            break;
    }
    commands_.insert(at, std::move(command));
}

void KeymapManager::registerCommand(const char* name, KeyCommandHandler handler, int category, const char*)
{
    for (auto it = commands_.begin(); it != commands_.end(); ++it) {
        if (strcasecmp(it->name.c_str(), name) != 0)
            continue;
        it->handler = handler;
        if (it->category != category) {
            Command moved = std::move(*it);
            commands_.erase(it);
            moved.category = category;
            insertInOrder(std::move(moved));
        }
        return;
    }
    insertInOrder(Command{name, handler, category});
}

const KeymapManager::Command* KeymapManager::findCommand(const char* name) const
{
    for (const Command& command : commands_) {
        if (strcasecmp(command.name.c_str(), name) == 0)
            return &command;
    }
    return nullptr;
}
