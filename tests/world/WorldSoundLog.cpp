/*
 * Fills the current log from hooks that reach it through one shared pointer, so one log at a time
 * can record.
 */
#include "tests/world/WorldSoundLog.h"

#include "world/Item.h"
#include "world/WorldSoundSink.h"

namespace {

WorldSoundLog* current = nullptr;

} // namespace

WorldSoundLog::WorldSoundLog()
{
    current = this;
    WorldSoundSink::Hooks hooks;
    hooks.itemEntered = [](Item* item) { current->enteredTypes.push_back(item->type()); };
    hooks.removeItemSounds = [](Item* item) { current->removedTypes.push_back(item->type()); };
    hooks.update = [] { ++current->updates; };
    // The handle is taken before the entry is added: an empty list gives 1, the next call 2.
    hooks.playAmbient = [](int kind, const Vector3& position, std::int32_t* handle) {
        *handle = static_cast<std::int32_t>(current->ambients.size()) + 1;
        current->ambients.push_back({kind, position, *handle});
        return 0;
    };
    hooks.removePositionalSound = [](std::int32_t handle) { current->removedHandles.push_back(handle); };
    WorldSoundSink::install(hooks);
}

WorldSoundLog::~WorldSoundLog()
{
    // The hooks use the pointer without a null check, so they go first.
    WorldSoundSink::uninstall();
    current = nullptr;
}
