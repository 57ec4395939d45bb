#pragma once
// The one rule for the moments a game may be saved: the journal's save page offers saving, the
// player's save is made, and the save-and-load test seam (SaveRoundTrip) trips at the same moments.
// Conversations are never saved and a load ends them, so no moment of one, not even its unstaged
// opening lines while the player character still walks free, is a moment to save in: a talk a
// trigger started once (setting its flag) would be lost for good by the load.

#include <string>

class SaveMoment {
public:
    // What the save page shows the player while a conversation runs, in place of its save slots.
    static constexpr const char* ConversationRefusal = "A game cannot be saved during a conversation.";

    // Whether a conversation runs (any ConversationProcess in the table).
    static bool conversationRuns();
    // Whether a player's save may be made now: the player character lives, nothing locks saving and
    // no conversation runs.
    static bool playerMaySave();
    // Why a save may not be made now, as the player is told: the conversation's refusal, or empty
    // (saving allowed, or refused without a word: a dead player character or a save lock leave
    // the save slots out, nothing more).
    static std::string refusal();
    // Whether the test seam may save now: a player could open the save page (the journal's key
    // reaches the game: no talk or script holds the player character, no scripted camera the view,
    // nothing is dragged; no book is open) and would be offered saving. The test worlds' own setup
    // does not count: hit points or an interface their character files leave out; the player
    // character's death does.
    static bool seamMaySave();
};
