#pragma once
// A stand-in for the game's trigger effect services (TriggerEffectHooks) that notes each call with
// what it was given: "relight", "roll 3.14" (radians, two decimals), "combat key", "take", "return",
// "clear", "helm", "leave helm", "journal", "sounds on" / "sounds off", "shrine <item type>". The
// avatar is in combat while inCombat says so. Installed for its lifetime; the hooks before it come
// back after.

#include <cstdio>
#include <string>
#include <vector>

#include "usecode/TriggerEffects.h"
#include "world/Item.h"

namespace testsupport {

class RecordingTriggerEffects {
public:
    RecordingTriggerEffects() : saved_(TriggerEffectHooks::get())
    {
        calls.clear();
        inCombat = false;
        TriggerEffectHooks& h = TriggerEffectHooks::get();
        h = TriggerEffectHooks();
        h.relightView = [] { calls.push_back("relight"); };
        h.setViewRoll = [](float radians) {
            char text[32];
            std::snprintf(text, sizeof text, "roll %.2f", radians);
            calls.push_back(text);
        };
        h.avatarInCombat = [] { return inCombat; };
        h.pressCombatKey = [] { calls.push_back("combat key"); };
        h.takeBelongings = [] { calls.push_back("take"); };
        h.returnBelongings = [] { calls.push_back("return"); };
        h.clearInventory = [] { calls.push_back("clear"); };
        h.takeHelm = [] { calls.push_back("helm"); };
        h.leaveHelm = [] { calls.push_back("leave helm"); };
        h.openJournal = [] { calls.push_back("journal"); };
        h.setInterfaceSounds = [](bool on) { calls.push_back(on ? "sounds on" : "sounds off"); };
        h.shrineStep = [](Item* item) { calls.push_back("shrine " + std::to_string(item ? item->type() : -1)); };
    }
    ~RecordingTriggerEffects() { TriggerEffectHooks::get() = saved_; }
    RecordingTriggerEffects(const RecordingTriggerEffects&) = delete;
    RecordingTriggerEffects& operator=(const RecordingTriggerEffects&) = delete;

    static inline std::vector<std::string> calls;
    static inline bool inCombat = false;

private:
    TriggerEffectHooks saved_;
};

} // namespace testsupport
