#pragma once
// Lord Harrowmere (NPC 1), the ruler, in his castle in the capital: the first audience and the
// pledge with the map, the reports on the cleansed shrines, the way to Thornwick, the duel with
// Dureviriri that the world plays through entry states 101 to 106, the Lexicon and the Void, and
// the farewell that sends the avatar to Gorvath.

#include "talk/ConversationProcess.h"

class LordHarrowmereConversationProcess : public ConversationProcess {
public:
    static constexpr int Npc = 1;
    static constexpr int Dureviriri = 161;
    static constexpr int Lexicon = 5465;
    static constexpr int SpiritualityGlyph = 4888;
    static constexpr int RulersNote = 2171;
    static constexpr int FirstReturnedType = 2940;
    static constexpr int LastReturnedType = 2947;
    static constexpr int ReadableTag = 10;
    static constexpr int BookTextProperty = 77;
    static constexpr int LexiconText = 156;
    static constexpr int NoteText = 452;

    LordHarrowmereConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b);

protected:
    bool step(std::int32_t current) override;

private:
    bool firstAudience(std::int32_t current);
    bool reports(std::int32_t current);
    bool duel(std::int32_t current);
    bool lastCharges(std::int32_t current);
    // The choices offered to the avatar's item through a handle held for the call.
    void offerToAvatar();
    // A new readable item in the avatar's pack (else on the ground at him): tag (0 keeps the
    // created one) and book text; each call makes one, whatever the avatar already carries. A
    // creation that made no item is logged once and skipped.
    void giveReadable(int type, int tag, int text);
    // The report topics of the compassion phase, but the one just answered (0: all), then leave.
    void offerReportTopics(int without);
    void roadToScornhold();
    void voidCharge(bool rebuke);
};
