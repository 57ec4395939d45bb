#pragma once
// The family of the generic townsfolk: one record stands for every member of a kind, and the
// member talked to speaks a remark drawn by chance from the list of the entry state (1 the player
// talks, 2 the avatar comes near). Entry states and steps a member does not name end the talk at
// once without a line.

#include "talk/ConversationProcess.h"

#include <span>

class GenericConversationProcess : public ConversationProcess {
protected:
    // Names the class and fills the participants with the kind's record alone. The lists are the
    // remarks said (unstaged) when the player talks and when the avatar comes near; an empty list
    // says nothing. The lists are static data the class keeps referring to.
    GenericConversationProcess(const char* className, int npc, Item* item, Item* other, std::int32_t a,
                               std::int32_t b, std::span<const char* const> onTalk = {},
                               std::span<const char* const> onApproach = {});

    // The kind's own record: lines made for it are spoken by the person talked to.
    NPCRecord* kind() const { return kindRecord; }
    // Entry 1: a remark of the talk list; entry 2: one of the approach list; any other state ends
    // the talk without a line.
    bool step(std::int32_t current) override;
    // One remark of the list, each with the same chance, said by the member with no gesture; the
    // talk then ends once it has been spoken.
    void sayRemark(std::span<const char* const> remarks, bool unstaged);
    // One remark, said by the member with no gesture; the talk then ends.
    void sayRemark(const char* remark, bool unstaged);

    // The tests that choose between two variants of a remark: from 17:00 to midnight; the weather at
    // the speaker is clear; the shrine of compassion is cleansed (the avatar is greeted by title).
    static bool isEvening();
    bool isClear() const;
    static bool knowsAvatar();

private:
    NPCRecord* kindRecord;
    std::span<const char* const> talkRemarks;
    std::span<const char* const> approachRemarks;
};
