/*
 * Keeps the seer's dilemmas in one flat table and finds the one that belongs to a pair of virtues.
 * The table is the upper triangle of an eight by eight grid stored row by row: the row is the
 * lower virtue and the columns run from the next virtue up to 7, so no virtue is set against
 * itself. The lookup works out a position from the pair alone, and no entry records which pair it
 * is for, so the order of the entries is the only link. Swapping two of them would still compile
 * but would credit the answers to the wrong virtues.
 */
#include "talk/dialogues/GypsyQuestions.h"

namespace {

// In pair order: 0-1, 0-2 .. 0-7, 1-2 .. 1-7, .. 6-7.
constexpr GypsyQuestion Questions[28] = {
    {"A grieving widow asks whether her husband died bravely. He fled and was cut down. What dost thou tell her?",
     "I tell her the truth, gently.", "I spare her the pain and say he stood his ground."},
    {"A captain asks who left the gate open. It was thy friend, and the foe is at the wall. Dost thou name him, "
     "or go to hold the breach?",
     "I name him, for the captain must know.", "I say nothing and run to hold the breach."},
    {"A merchant overpays thee by mistake, and a thief takes the merchant's purse before thine eyes. Which wrong "
     "dost thou mend first?",
     "I return the merchant's coin first.", "I chase the thief and bring him before the magistrate."},
    {"A farmer would buy thy horse, but it is lame, and the journey ahead needs the coin. What dost thou do?",
     "I tell him the horse is lame.", "I give him a sound horse of mine and walk on."},
    {"Thy lord asks whether his plan of battle is wise. It is foolish, and he has staked his name on it. What "
     "dost thou say?",
     "I tell him plainly that the plan is foolish.", "I keep his confidence before his men and speak to him alone."},
    {"A priest asks thee to swear that thy visions are true, though thou art unsure of them. Dost thou swear?",
     "I tell him I am not sure.", "I swear by what my spirit felt."},
    {"A child praises thee for a deed that thy companion did. Dost thou correct the child?",
     "I tell the child who truly did it.", "I say nothing and let the praise pass by."},
    {"A wounded bandit begs for help while his fellows flee. Dost thou tend him, or pursue the others?",
     "I tend the wounded man.", "I pursue the ones who flee."},
    {"A starving boy stole bread from a baker who demands the law. What dost thou do?",
     "I pay for the bread and feed the boy.", "I let the law weigh his deed fairly."},
    {"Two travellers are lost in the snow, and thou canst lead only one out before nightfall. One is old, one "
     "is thy rival. Whom dost thou save?",
     "The old one, who cannot save himself.", "My rival, and I give him my cloak as well."},
    {"A beaten foe kneels and asks for mercy, but sparing him breaks the oath thou swore to thy order. What "
     "dost thou choose?",
     "I spare him.", "I keep my oath."},
    {"A sick beggar asks thee to pray with him while the shrine bells call thee to the rite. Where dost thou go?",
     "I stay with the beggar.", "I go to the rite and pray for him there."},
    {"The villagers want to thank thee with a feast they cannot afford. What dost thou do?",
     "I ask them to feed their children instead.", "I accept a crust and a seat by the door."},
    {"An innocent is tried unfairly, and only a fight with the judge's champion can free him. Dost thou fight "
     "or plead?",
     "I fight the champion.", "I plead before the court until the truth is heard."},
    {"A dragon threatens a village, and only one can hold it while the others flee. Dost thou stand, or offer "
     "thy own life as its price?",
     "I stand and fight.", "I offer myself so that the others may live."},
    {"A duel is offered and thou art the better blade, but thy foe is drunk. What dost thou do?",
     "I fight him as he is.", "I refuse until he is sober."},
    {"A haunted tower frightens a whole town. Dost thou storm it with a sword or seek the restless spirit's peace?",
     "I storm the tower.", "I seek out the spirit and give it rest."},
    {"Thou hast slain a great beast, and the bards want to sing of it. What dost thou tell them?",
     "Sing it, so others find courage.", "Sing of the ones who fell before me instead."},
    {"A law forbids feeding the outlaws in the woods, and their children are starving. What dost thou do?",
     "I obey the law and plead for its change.", "I bring them food myself and bear the penalty."},
    {"A man who wronged thy family is found guilty. The court asks thee to name his punishment. What dost thou "
     "ask for?",
     "What the law asks, no more.", "That he makes amends to those he harmed."},
    {"A temple hides a thief who seeks sanctuary. The guards demand him. What dost thou do?",
     "I hand him to the guards.", "I let the temple keep its peace."},
    {"Thou art made judge of a quarrel in which thou thyself art wronged. What dost thou do?",
     "I judge by the law alone.", "I step aside and let another judge."},
    {"Thou canst give thy last healing potion to a dying stranger, or keep thy vow to bring it to thy sworn "
     "lord. Which dost thou do?",
     "I give it to the stranger.", "I keep my vow to my lord."},
    {"To finish a holy pilgrimage thou must pass a hungry village with thy last food. What dost thou do?",
     "I give them the food.", "I go on, for the pilgrimage is a prayer for all."},
    {"A reward is offered for a deed thou hast done quietly. Dost thou give the gold away, or refuse to claim it?",
     "I claim it and give it away.", "I do not claim it at all."},
    {"A fallen knight begs thee to keep his dishonour secret so that his family is spared. What dost thou do?",
     "I keep his secret for my honour's sake.", "I pray with him and ask him to confess."},
    {"A rival accuses thee falsely before a crowd. Dost thou defend thy name, or let it pass?",
     "I defend my good name.", "I let it pass; my deeds will speak."},
    {"A sage offers thee a vision of the world's deepest truth, if thou wilt proclaim it as thine own. What "
     "dost thou choose?",
     "I take the vision and name its giver.", "I decline; it is not mine to claim."},
};

} // namespace

// Returns a pointer into the constant table, so the caller has nothing to free and the entry stays
// valid for the whole run. The order of the arguments matters: (2, 5) finds an entry while (5, 2)
// gives null, so a caller holding two virtues in arbitrary order must sort them first and then
// keep track of which answer speaks for which.
const GypsyQuestion* gypsyQuestion(int low, int high)
{
    // These three tests cover every bad pair. With low below high, a low above 7 would need a high
    // above 7 too, and a negative high would need a negative low, so neither has a test of its
    // own. What passes has low from 0 to 6 and high from 1 to 7, which keeps the index within 0 to
    // 27.
    if (low < 0 || high > 7 || low >= high)
        return nullptr;
    // Counts the entries before the wanted one: first the full rows of the lower virtues, then the
    // offset within its own row.
    int index = 0;
    // Row i holds 7 - i entries, one for each virtue above i. For low 2 the loop adds 7 and 6, so
    // row 2 starts at 13; for low 0 it does not run and the row starts at 0.
    for (int i = 0; i < low; ++i)
        index += 7 - i;
    // A row begins with the virtue low + 1, hence the extra 1 taken off. The pair (2, 5) gives 13
    // + 2 = 15, the duel with the drunken foe; (0, 1) gives 0 and (6, 7) gives 27, the two ends of
    // the table.
    return &Questions[index + (high - low - 1)];
}
