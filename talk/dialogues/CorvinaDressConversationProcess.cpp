/*
 * Plays two conversations with separate entry steps, 100 before the branding and 101 after it.
 * From 100 the talk runs through the question of trust to step 6, which agrees, or through 7 to a
 * refusal in 8 or 9. Each of these endings sets a flag of its own kind, which is how the outcome
 * outlasts the conversation.
 */
#include "talk/dialogues/CorvinaDressConversationProcess.h"

namespace corvinadresstalk {

constexpr int HouseArea = 24;
constexpr int StartBrandingScene = 201;
constexpr int GuildAccepted = 338;
constexpr int GuildRefused = 339;

// Shared by steps 4 and 5, where it leads to step 6 both times.
constexpr const char* WithMyLife = "With my life.";

} // namespace corvinadresstalk

CorvinaDressConversationProcess::CorvinaDressConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                 std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("CorvinaDressConversationProcess");
    init({Npc});
}

void CorvinaDressConversationProcess::says(const char* text)
{
    sayLine(getParticipant(0), text);
}

void CorvinaDressConversationProcess::avatarSays(const char* text)
{
    sayLine(avatarRecord(), text);
}

void CorvinaDressConversationProcess::reply(std::int32_t next, const char* text)
{
    addChoice(next, avatarRecord(), text);
}

// Closes the conversation as well as speaking, so a caller has only to return true afterwards.
// Steps 8 and 9 differ just in the opening line they pass in.
void CorvinaDressConversationProcess::refused(const char* text)
{
    says(text);
    says("Meet me at the docks. I will clean up first.");
    setFlag(corvinadresstalk::GuildRefused);
    end();
}

bool CorvinaDressConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 100:
        // Away from the house the talk ends with nothing said and no flag set, so step 100 can be
        // tried again later. Step 101 makes no such check.
        if (!isNpcInArea(getParticipant(0), corvinadresstalk::HouseArea)) {
            end();
            return true;
        }
        says("I am glad thou hast come. I have looked forward to this.");
        then(4);
        return true;
    case 4:
        says("Relax.");
        avatarSays("What art thou up to?");
        says("I am cooking up something for thee. Dost thou trust me?");
        // The number given with an answer is the step that runs when it is picked, so it must
        // match a case below.
        reply(6, corvinadresstalk::WithMyLife);
        reply(5, "Thou art starting to worry me.");
        offerChoices();
        return true;
    case 5:
        says("That is no answer. Dost thou trust me?");
        reply(6, corvinadresstalk::WithMyLife);
        reply(7, "Not completely.");
        offerChoices();
        return true;
    case 6:
        says("Then sit back in the chair and enjoy it.");
        // No step here leads on to 101. This flag is the only thing agreement leaves behind, and
        // acceptance itself is not recorded until 101.
        setFlag(corvinadresstalk::StartBrandingScene);
        end();
        return true;
    case 7:
        says("After all we have been through?");
        says("I may be less virtuous than thou art, but thou art not perfect either.");
        // Both answers end in the refusal, so once step 7 is reached there is no way back to step
        // 6.
        reply(8, "I did not mean to hurt thy feelings.");
        reply(9, "Things were getting strange.");
        offerChoices();
        return true;
    case 8:
        refused("Never mind. There is work to do.");
        return true;
    case 9:
        refused("I will not be strange any more. There is work to do.");
        return true;
    case 101:
        says("How dost thou feel?");
        avatarSays("Well, but for the brands.");
        says("They will heal.");
        avatarSays("No red-hot metal next time.");
        says("Agreed.");
        says("Go to the dock. I will follow once I have cleaned up.");
        setFlag(corvinadresstalk::GuildAccepted);
        end();
        return true;
    default:
        return false;
    }
}
