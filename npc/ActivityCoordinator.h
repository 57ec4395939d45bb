#pragma once
// A master activity: decides which leaf activity an NPC performs next and for how long, bound to
// the NPC's body item. The base run step waits for the NPC to stand still, counts the master's
// time (NPCRecord::activityTimer, ms; -1 unlimited) and calls startNext whenever no leaf runs and
// childRunning every frame while one does; when its time is over it lets the leaf wind down and
// then ends, clearing the record's activity type. Subclasses keep their state in lastPick and the
// 256-byte block, saved as they are.
//
// Saved layer, after the ItemProcess record: version 2, 300 bytes (see save).

#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <array>
#include <cstdint>
#include <cstring>

class NPCRecord;

class ActivityCoordinator : public ItemProcess {
public:
    static constexpr int type = 6;
    static constexpr std::uint32_t recordVersion = 2;
    static constexpr int recordSize = 300;
    static constexpr int blockSize = 256;

    // For the save-game factory.
    ActivityCoordinator();
    explicit ActivityCoordinator(int npc);
    ~ActivityCoordinator() override;

    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    // 0 for a refused ItemProcess record, another version, a short record or an NPC outside the
    // table.
    int load(std::FILE* file) override;

    // A master makes its next leaf here, while no leaf runs; empty in the base, which makes none.
    virtual void startNext() {}
    // Every frame while a leaf runs; empty in the base.
    virtual void childRunning() {}
    virtual bool isNpcItemValid() const;
    // The leaf's time: t, capped by the master's time when that is limited.
    virtual void setLeafTime(std::int32_t t);
    // setLeafTime of a draw from a up to b (ms); a when b is not above a.
    virtual void setRandomLeafTime(std::int32_t a, std::int32_t b);
    // A draw below n that differs from the last one, kept as lastPick; n below 2 has only one
    // answer, 0.
    virtual std::int32_t pickRandomExcept(std::int32_t n);

    int npcIndex() const { return npcIndex_; }
    NPCRecord* record() const { return npcRecord_; }
    Item* body() const { return npcItem_.get(); }
    std::int32_t lastPick() const { return lastPick_; }
    bool started() const { return started_ != 0; }
    bool releasesHands() const { return releaseHandsAtEnd_ != 0; }

protected:
    // Subclass words in the block (index 0..63).
    std::int32_t blockWord(int i) const
    {
        std::int32_t v = 0;
        std::memcpy(&v, block_.data() + 4 * i, 4);
        return v;
    }
    void setBlockWord(int i, std::int32_t v) { std::memcpy(block_.data() + 4 * i, &v, 4); }
    std::uint32_t frameMs() const;

    std::int32_t npcIndex_ = -1;
    std::int32_t startActivityType_ = 0;
    NPCRecord* npcRecord_ = nullptr;
    ItemHandle npcItem_;
    std::int32_t lastPick_ = -1;
    std::int32_t started_ = 0;
    std::int32_t releaseHandsAtEnd_ = 0;
    std::array<std::uint8_t, blockSize> block_{};

private:
    bool ended_ = false;
};
