#pragma once
// Saving and loading: the save stream with its sticky error flag, the processes file (all running
// state that is not in the map item stores), the quick save and load requests, and save games in
// numbered slots.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/SaveStream.h"

// A slot's header; the values given here are the default header, which starts a new game.
struct SaveGameHeader {
    int startMap = 14;
    float avatarPosition[3] = {6155.0f, 10125.0f, 1942.0f};
    float orientation[4] = {1.0f, 0.0f, 0.0f, 0.0f}; // w, x, y, z: the identity
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    std::uint32_t timeOfDay = 3'240'000; // 06:00
    std::int32_t day = 0;
    std::vector<std::uint8_t> thumbnail;   // the thumbnail block, empty when there is none
    std::string firstText;
    bool hasFirstText = false;
    std::string label;
    bool hasLabel = false;
    std::int32_t processesOffset = 0;      // where the processes length stands in the slot file
};

class SaveGameManager {
public:
    static constexpr std::uint32_t ProcessesVersion = 8;
    static constexpr std::uint32_t ProcessesSecondVersion = 2;
    static constexpr int EndMark = -1;
    static constexpr int HighestSavedType = 228;
    // The slot of the save-and-load test seam (SaveRoundTrip): its file, savegame/roundtrip.sav, is
    // none of the player's slots, and saving or loading it leaves start.dat alone.
    static constexpr int ScratchSlot = -2;

    // The save stream (SaveStream's current file and error flag under their save-game names).
    static std::FILE*& stream;
    static bool& streamError;
    static std::size_t write(const void* data, std::size_t size, std::size_t count, std::FILE* file = nullptr)
    {
        return SaveStream::write(data, size, count, file);
    }
    static std::size_t read(void* data, std::size_t size, std::size_t count, std::FILE* file = nullptr)
    {
        return SaveStream::read(data, size, count, file);
    }

    // 1 while a processes file is being read.
    static bool loading;
    static bool quickSavePending;
    static bool loadPending;
    static int requestedSlot;          // -1: none
    static std::string currentFile;    // the path last written or read
    static int saveLockCount;          // saving is refused while above 0

    static void lockSaving() { ++saveLockCount; }
    // Answers the new count, never below 0.
    static int unlockSaving();
    // lockSaving (on) or unlockSaving (off), for the holders that take one switch.
    static void holdSaving(bool on)
    {
        if (on)
            lockSaving();
        else
            unlockSaving();
    }
    static void requestLoad(int slot);
    // A player's save into the slot under the label, made by serveRequests at the frame's save step,
    // after the book that asked for it has closed (so at a moment SaveMoment allows, as the test
    // seam's saves are), with the picture the world view holds now as its thumbnail.
    static void requestSave(int slot, const std::string& label);
    static bool savePending;
    // What the player may do now: save (the avatar lives and nothing locks saving).
    static bool savingAllowed();
    // Key-command handlers: act on a fresh press only (flag 0x20 set, 0x10000 clear).
    static void requestQuickSave(int key, std::uint32_t flags);
    static void requestQuickLoad(int key, std::uint32_t flags);
    // Serves one pending request (a player's save first, once no book is open); run once per frame
    // by the frame update. A player's save that finds a conversation running is refused with
    // SaveMoment's message. Answers whether one was served.
    static bool serveRequests();

    // The processes file. writeProcesses writes nothing while saving is locked; otherwise it writes
    // the whole file (and the pool file of every loaded map) and leaves streamError telling whether
    // all of it was written. readProcesses rebuilds the running game from the file; a file whose
    // version words are wrong changes nothing. Both answer false on failure.
    static bool writeProcesses(const char* path);
    static bool readProcesses(const char* path);
    // The part of the processes file the last readProcesses refused ("physics block", "process
    // list (no constructor for procType=9)", ...); empty when it read the file whole.
    static std::string failedBlock;

    // Reads the header of the slot (-1: the slot named in start.dat) into header. Answers the slot
    // read, or 0 when nothing valid was read (header then holds the default header when the file
    // is missing, else what it held). A slot named in start.dat that cannot be read is logged with
    // the reason, and one that is damaged or not a save game is also shown to the player.
    static int readHeader(int slot, SaveGameHeader& header);
    // The header of the last slot read or written.
    static SaveGameHeader header;

    // Text shown to the player in an OK message box over the top gump (on standard error while
    // there is none); replaced by tests.
    using MessageSink = void (*)(const char* text);
    // Answers the sink replaced; null restores the default one.
    static MessageSink setMessageSink(MessageSink sink);
    static void showMessage(const char* text);
    // A saved process the game cannot rebuild ends the program after its message; replaced by tests
    // and the fuzz targets, after which readProcesses stops and answers false.
    using FatalHandler = void (*)(const char* text);
    // Answers the handler replaced; null restores the default one.
    static FatalHandler setFatalHandler(FatalHandler handler);
    static void fatal(const char* text);

    // Save games in slots: the slot file q7game%d.sav with its header and members. Answers whether
    // the slot was written (a slot of 0 or less, but the scratch slot, writes nothing).
    static bool save(int slot, const char* firstText, const char* label);
    // A missing slot starts a new game. A slot that cannot be read whole is refused with the game
    // and its member files as they were; when its processes file fails after the game was torn
    // down (a process it cannot rebuild included), the game comes back as it was when the load
    // began. Both failures are shown, naming the slot file and what of it is damaged, on standard
    // error and in the box, and delete start.dat. Answers whether the slot was loaded. The scratch
    // slot's failures are logged instead, and a missing scratch slot is a failure, not a new game.
    static bool load(int slot);
    // Names the slot in start.dat, replacing the file whole.
    static void writeStartFile(int slot);
};
