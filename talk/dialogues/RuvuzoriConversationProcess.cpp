/*
 * Turns a state number into one short response: spoken lines, a journal note, a flag, a skill
 * level or a spell. The step method looks first in the Speeches table, then in the two number
 * ranges that index Places and Facts, and last in a switch for states that need a test, a random
 * draw or a side effect. A handled state ends the talk at once, except 99, which goes on to 163.
 * No choices are offered, so the number alone selects the response, and the table, the ranges and
 * the cases must not overlap.
 */
#include "talk/dialogues/RuvuzoriConversationProcess.h"

#include "core/Random.h"
#include "npc/NPCRecord.h"
#include "talk/TalkHooks.h"
#include "talk/TalkWorld.h"

#include <initializer_list>

namespace {

constexpr int ToolBelt = 9;
constexpr int Backpack = 6;
constexpr int Compass = 5;

// The states that only speak their lines (positional voice unless marked) and end.
struct Speech {
    std::int32_t state;
    bool positional;
    // The list only refers to its array of strings and does not own it. That array lives as long
    // as Speeches because the table is initialised in place at namespace scope; a Speech built
    // inside a function and returned could be left with a dangling list.
    std::initializer_list<const char*> lines;
};

// Each state may stand here once, since the search stops at the first match. The table is also
// searched before the ranges and the switch, so a number added here that is already used there,
// such as 153, would hide the existing behaviour.
const Speech Speeches[] = {
    {100, true,
     {"Thy first task is to gather thy supplies.", "Many things here can be worked. Try the lights of this room.",
      "Click the switch to turn a light on or off.", "Whatever glows when thou art near deserves a closer look."}},
    {103, true,
     {"The tool belt holds what thou needest at hand; the function keys reach it.",
      "Drag an item onto the belt to place it there.",
      "Press Q to free the cursor, and drag items off the belt with it.", "Press Q again to lock the cursor."}},
    {104, true, {"Use a chair, a couch or a bed to rest upon it."}},
    {107, true,
     {"The hopscotch squares want a light step.",
      "Hold the control or the alt key to step sideways or backwards."}},
    {108, true, {"The key from the desk opens locked doors; it stays in the lock once used."}},
    {109, true, {"Press C to climb onto ledges and over walls."}},
    {110, true,
     {"Drop items onto thy backpack to keep them; the B key opens it.",
      "Drag them out again to take them, and close it when done."}},
    {111, true,
     {"Equip the sword from thy pack.", "The tab key readies thee for combat; thrust with the mouse.",
      "Press tab again to sheathe thy blade."}},
    {113, true,
     {"Swim with the movement keys and dive with the down key.", "Thou canst also swim sideways or upon thy back."}},
    {114, true,
     {"The J key opens thy journal at its table of contents.",
      "Follow the ribbon to the latest page; close it to go on. From now on thou mayest save thy game."}},
    {115, true,
     {"The S key opens thy spell book. Cast ignite on the torch to lower the force field.",
      "Drag the ignite spell to thy hand and click to cast it.", "Spell icons may go onto the tool belt as well."}},
    {116, true, {"Cast the stone spell at the rat that guards the switch."}},
    {117, true,
     {"A pressure plate lies under the vase.", "Cast gust upon the vase to blow it off the plate."}},
    {118, true,
     {"I have taught thee all I can.", "The cave nearby leads to the capital and our ruler. Farewell, Avatar."}},
    {120, true,
     {"The Usurper knows thou art here, and that thou art weak.", "The seer has left a chest of equipment for thee."}},
    {121, true, {"Long ago a wizard of great evil rose in the east."}},
    {122, true, {"He was beaten, but his shadow lingered over the land."}},
    {123, true, {"From that shadow came three evils, one after another."}},
    {124, true, {"The first evil took the hearts of the people."}},
    {125, true, {"The second evil took their bodies."}},
    {126, true, {"The third evil took their spirits."}},
    {127, true, {"In despair the ruler called across the worlds for a champion."}},
    {128, true, {"A stranger answered that call, and became the Avatar."}},
    {129, true, {"The Avatar walked the eight virtues and was tested in each."}},
    {130, true, {"He broke the first evil in the halls of its master."}},
    {131, true, {"He broke the second in the depths beneath the sea."}},
    {132, true, {"He broke the third among the stars."}},
    {133, true, {"Companions walked beside him: a bard, a fighter and a ranger."}},
    {134, true, {"They shared his roads and his wounds."}},
    {135, true, {"The winged folk of the deep lands became his friends in time."}},
    {136, true, {"Between them and the people of the surface there was long mistrust."}},
    {137, true, {"The Avatar made peace where there had been war."}},
    {138, true, {"Durir gave his own life so that the peace would hold."}},
    {139, true, {"His ashes were lost when the land was broken."}},
    {140, true, {"Then the Usurper came from beyond the sky."}},
    {141, true, {"He raised the columns and twisted the shrines."}},
    {142, true, {"The virtues themselves began to fade."}},
    {143, true, {"The ruler's voice grew faint in the capital."}},
    {144, true, {"Each column feeds the Usurper with the corruption of a shrine."}},
    {145, true, {"Cleanse the shrines, and the columns will fall."}},
    {146, true, {"Only one who has walked all eight virtues can do it."}},
    {147, true, {"Thou hast risen beyond mortal life, Avatar. Rise once more."}},
    {150, true, {"Take the backpack or the tool belt before thou goest."}},
    {151, true, {"Thy clothes are in the bathroom."}},
    {152, true, {"The tool belt lies on the table."}},
    {154, true, {"There is much to learn before thou leavest. Visit the training area."}},
    {156, true, {"Drag the clothes onto thyself to wear them."}},
    {157, true,
     {"Equip the bow and pick up the arrows.", "Ready for combat; hold to draw and let go to release.",
      "Press tab again to lower the bow."}},
    {159, true,
     {"The space bar makes thee jump.", "The reticle's colour tells thee whether the far side is in reach."}},
    {161, true, {"Practise fighting and swimming near thy home.", "Then go and seek the seer."}},
    {162, true,
     {"The Usurper works against thee even now.", "The gazer is weak here, where magic is thin."}},
    {184, false, {"I do not tolerate disloyalty.", "Let this one be an example."}},
    {185, true, {"My power is greater than thine.", "All thy good can be undone. See for thyself."}},
    {186, true, {"Children, Avatar? Thou killest children now?", "Such a hero thou art."}},
    {187, true, {"Thou hast failed the poor girl. How very like thee."}},
    {191, false, {"Ha ha ha ha!"}},
    {192, false, {"Welcome back to the land I have ruined, Avatar."}},
};

// Indexed by a draw that must be below 5, which state 158 checks before it reads the array.
constexpr const char* Praise[5] = {"Well done.", "Excellent.", "Thou art learning.", "Good.", "Very good."};
constexpr const char* Reproaches[5] = {"Was that wise?", "I expected better of thee.",
                                       "Are those the actions of a hero?", "What would the ruler think?",
                                       "Didst thou truly mean that?"};
// The order matters: the last line is drawn only once HumilityCleansed is set, so it has to stay
// at index 7. Dropping one copy of the repeated line would move it to index 6, where it could be
// drawn too early.
constexpr const char* Taunts[8] = {
    "Do not let success go to thy head.", "Why prolong the inevitable?", "Persistent, but doomed.",
    "Why waste thy time on these people?", "Thou hast never beaten me.", "Why prolong the inevitable?",
    "A worthy adversary, but the game is mine.", "I will enjoy watching thee fall."};
// The position is the state number less 164, so entries cannot be sorted or removed without
// changing the triggers' meaning. State 176, for example, gives index 12, the arrival in
// Millbrook.
constexpr const char* Places[20] = {
    "I have entered the Abyss.",      "I have arrived in Aquelle.",   "I have arrived in the capital.",
    "I have entered Rozezidad'o Rid.", "I have entered Mawdeep.",      "I have entered Vexmire.",
    "I have entered Scornhold.",      "I have entered Drakhollow.",   "I have entered Gulthrak.",
    "I have arrived in Rerov.",       "I have arrived in Vezereve.",  "I have arrived in New Dizirura.",
    "I have arrived in Millbrook.",   "I have arrived in Dolmoor.",   "I have arrived in Vorlasse.",
    "I have entered Gorvath.",        "I have arrived in Ravuvor.",   "I have arrived in Darevuz.",
    "I have entered Blackgaol.",      "I have arrived in Thornwick."};
// The position is the state number less 195: state 197 gives index 2, the Mantra of Honesty.
constexpr const char* Facts[4] = {"I have learned the Mantra of Justice.", "I have learned the Word of Power.",
                                  "I have learned the Mantra of Honesty.",
                                  "I have learned how the Lexicon raises the Barrier of Life."};

// With no hook installed the answer is false, so the element counts as missing.
bool barElement(int element)
{
    const auto hook = talkHooks().barElementAvailable;
    return hook && hook(element);
}

} // namespace

RuvuzoriConversationProcess::RuvuzoriConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("RuvuzoriConversationProcess");
    init({Npc});
}

// Speaks as participant 0 and passes the positional choice on as 1 or 0. The spoken lines of all
// states go through here, so a change to the voice settings reaches the whole file.
void RuvuzoriConversationProcess::says(const char* text, bool positional)
{
    sayUnstaged(makeLine(getParticipant(0), text, -1, 0), -1, 0, positional ? 1 : 0, 100);
}

// Names at most one missing thing per run, in the fixed order belt, backpack, compass, journal.
// With the belt in hand but neither backpack nor compass, only the computer room is mentioned; the
// compass gets its turn on a later run, once the backpack is found. HasAllTutorialItems is set
// only when nothing is left to name, or when the check does not apply.
void RuvuzoriConversationProcess::departureCheck()
{
    const TalkWorld& world = TalkWorld::get();
    // Without the HUD setting the bar elements are not asked about at all, and the check counts as
    // passed without a word.
    if (!world.setting(world.hudExists)) {
        setFlag(HasAllTutorialItems);
    } else if (!barElement(ToolBelt)) {
        says("Thy tool belt is upstairs in the hallway.");
    } else if (!barElement(Backpack)) {
        says("Thy backpack is in the computer room.");
    } else if (!barElement(Compass)) {
        says("Thy compass lies near the fireplace.");
    } else if (!hasJournal()) {
        says("Thy journal is in the living room.");
    } else {
        // Everything is gathered: the check is over rather than run again every frame.
        setFlag(HasAllTutorialItems);
    }
    end();
}

void RuvuzoriConversationProcess::taunt()
{
    // The bound is 7 before HumilityCleansed and 8 after it, which keeps the index inside the
    // eight taunts and opens the last one only with the flag.
    says(Taunts[randomBelow(7 + (getFlag(HumilityCleansed) ? 1 : 0))]);
}

bool RuvuzoriConversationProcess::step(std::int32_t current)
{
    // A match speaks its lines in table order, ends the talk and returns, so neither the ranges
    // nor the switch sees that state.
    for (const Speech& speech : Speeches) {
        if (speech.state != current)
            continue;
        for (const char* line : speech.lines)
            says(line, speech.positional);
        end();
        return true;
    }
    // These limits keep the index between 0 and 19, the bounds of Places; a new place needs both
    // the array and the upper limit extended, and 184 is already taken by a speech.
    if (current >= 164 && current <= 183) {
        addJournalEntry(makeUiLine(Places[current - 164]), false);
        end();
        return true;
    }
    // The same scheme for Facts, where 195 to 198 give index 0 to 3.
    if (current >= 195 && current <= 198) {
        addJournalEntry(makeUiLine(Facts[current - 195]), false);
        end();
        return true;
    }
    switch (current) {
    case 99:
        says("Wake up, Avatar! The Usurper has invaded, and the ruler calls for thee.");
        says("Move the mouse to look around, and the movement keys to walk.");
        says("When thou art near something thou canst use, the cursor turns green.");
        says("Click the left button to use it.");
        says("For my next counsel, click the golden Sorn beside thy bed.");
        addJournalEntry(makeUiLine("Ruvuzori woke me: the Usurper has invaded, and the ruler calls for me."), false);
        // Goes on instead of ending, because FirstSpeechComplete is set in state 163; with an end
        // here the flag would stay unset.
        then(163);
        return true;
    case 153:
        departureCheck();
        return true;
    case 158:
        // Praise is not given every time: a draw of 3 says "Good.", while a draw of 7 says
        // nothing. The talk ends either way.
        if (const int n = randomBelow(10); n < 5)
            says(Praise[n]);
        end();
        return true;
    case 160:
        says("Go out of the gate and seek the seer.");
        addJournalEntry(makeUiLine("Ruvuzori told me to go out of the gate and find the seer."), false);
        end();
        return true;
    case 163:
        setFlag(FirstSpeechComplete);
        end();
        return true;
    case 188:
        // Both levels must match exactly, so an avatar at any other dexterity or two-handed level
        // passes through with nothing changed.
        if (getDexterityLevel(avatarRecord()) == 3 && getTwoHandedLevel() == 2)
            raiseTwoHandedLevel();
        end();
        return true;
    case 189:
    case 190:
        // The two states differ only in the spell number, 44 for 189 and 45 for 190. Without an
        // avatar record no spell is learned, but the talk still ends.
        if (NPCRecord* avatar = avatarRecord())
            avatar->learnSpell(current == 189 ? 44 : 45);
        end();
        return true;
    case 193:
        // A reproach always comes with a taunt after it; state 194 gives the taunt alone.
        says(Reproaches[randomBelow(5)]);
        taunt();
        end();
        return true;
    case 194:
        taunt();
        end();
        return true;
    // Numbers in the gaps, such as 101, 112 or 155, arrive here and are refused without a word.
    default:
        return false;
    }
}
