#pragma once
// The blocks of the processes file that belong to other managers, in a table so that each
// manager's own save and load takes its row, and tests can put fakes in their place. Every save
// writes through the save stream; every load reads through it and answers false when it refuses
// the data.

struct SaveBlocks {
    using Save = void (*)();
    using Load = bool (*)();
    struct Block {
        Save save;
        Load load;
    };

    Block storyFlags;
    Block npcTable;
    Block armour;
    Block worldView;
    Block camera;
    Block fastArea;
    Block npcData;
    Block interfaceBar;
    Block lights;
    Block weather;
    Block magic;
    Block physics;
    Block movingSupports;
    Block highways;
    Block hints;
    Block combat;
    Block journalNotes;
    Block sound;
    // The avatar's item use, seat and bed; saves from before it end with the sound block.
    Block avatarUse;
    // The wave phases of the current map; saves from before it end with the avatar's use, and
    // their waves start at rest.
    Block waves;
    // The windows open over the world; saves from before it end with the waves, and their loads
    // open none.
    Block windows;

    // The blocks of the game's own managers.
    static SaveBlocks game();
};

// The blocks the processes file uses; setSaveBlocks answers the previous ones.
const SaveBlocks& saveBlocks();
SaveBlocks setSaveBlocks(const SaveBlocks& blocks);
