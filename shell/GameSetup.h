#pragma once
// The one game set-up object: chooses the language-dependent data files, locates the speech and
// music archives, creates every long-lived manager in its fixed order at start-up and destroys
// them in theirs at shut-down, and keeps the choice of texture set.

#include <string>

class BitmapManager;

class GameSetup {
public:
    // Told of each step of createManagers (created true) and of destroyManagers (created false),
    // in order, with the manager's or step's name.
    using ManagerObserver = void (*)(const char* name, bool created);

    // The bitmap sets: 8-bit, 16-bit, compressed.
    static constexpr int bitmapSetCount = 3;

    // Seeds the random generator with 0x12345678.
    GameSetup();
    // When this is the published set-up object: destroyManagers, and the global is cleared.
    ~GameSetup();
    GameSetup(const GameSetup&) = delete;
    GameSetup& operator=(const GameSetup&) = delete;

    // Creates every manager in order, then checks each and passes the failure text of every
    // missing one to the log hook. True when all exist. While gameMode is 1 it first chooses the
    // language files and looks for the sound data, asking for the CD until it is found; a
    // cancelled request answers false at once.
    bool createManagers();
    // Deletes every manager that exists, in the shut-down order, and clears its global.
    void destroyManagers();

    // Names the language-dependent archives after the setting Language and sets languageIndex.
    void setLanguageFiles();
    // Sets speechPath and musicPath when both archives are found: in the sound folder of the data
    // folder, else in the sound folder of the folder given as "-cdroot" on the command line, else
    // of a mounted file system labelled ORVALIS. False when neither place has both.
    bool findSoundData();
    // (Re)creates the three bitmap managers, first creating each missing bitmap archive as an empty
    // archive of 8000 entries, and chooses the current one. False, with no bitmap manager, when an
    // archive cannot be created.
    bool createBitmapManagers();
    // textures16 = flag, then createBitmapManagers.
    void use16BitTextures(int flag);
    // 1 chooses the compressed set (and 16-bit textures), 0 leaves it; then createBitmapManagers.
    void useCompressedTextures(int flag);
    // Whether the archive owners may open their archives for writing: never in this game.
    static bool canWriteData() { return false; }

    // Answers the observer attached before; null detaches.
    static ManagerObserver setManagerObserver(ManagerObserver observer);
    static bool hasManagerObserver();
    // Tells the observer of a start-up or shut-down step made outside the set-up object (the
    // loaders, the framework, the game object and its parts).
    static void notifyObserver(const char* name, bool created);

    int fixed40Missing = 0;     // 1 when static/fixed.40 is missing
    int compressedTextures = 0; // 1 when the compressed bitmap set is chosen
    int textures16 = 0;         // 1 when the 16-bit bitmap set is chosen

private:
    BitmapManager* bitmaps_[bitmapSetCount] = {};
    bool sfxLoaded_ = false;
    bool typesLoaded_ = false;

    void destroyBitmapManagers();
};

// The set-up object of the running game; null outside start-up and play.
extern GameSetup* gameSetup;

// True while a cinematic holds the game (the avatar's record held by a script or a scripted camera
// running).
bool isCinematicActive();
