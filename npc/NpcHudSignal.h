#pragma once
// The heads-up bar's answers to changes of the avatar's statistics (hit points and mana).

class NPCRecord;

enum class NpcHudSignal { HealthGain, HealthDropSound, ManaGain, ManaLoss };

struct NpcHud {
    // Installed by the game; without it nothing is shown or heard.
    static inline void (*signal)(NpcHudSignal signal) = nullptr;
    // Passes the signal on when the record is the avatar's.
    static void signalFor(const NPCRecord& record, NpcHudSignal signal);
    // setMaxHitPoints with its signal for the avatar: a raise is a health gain, a drop plays the
    // health-loss sound.
    static void setMaxHitPoints(NPCRecord& record, int n);
};
