#pragma once
// The command table of the game's keyboard commands and the key map that binds keys to them: the
// commands are kept sorted by category, then by name ignoring case; the key-map file (the setting
// Current_Keymap in the program folder) binds key texts to command names per category section, and
// a key event runs the handler of the first command bound to its key code.

#include "shell/KeyCommand.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GumpEvent;

class KeymapManager {
public:
    static constexpr int CategoryCount = 11;
    static constexpr std::size_t MaxLine = 63;      // characters of a line without its blanks
    static constexpr std::size_t MaxName = 31;      // characters of a key text or command name
    static constexpr std::size_t MaxFileName = 99;  // characters of the key-map file name
    static constexpr std::size_t SectionSize = 4096;

    KeymapManager();
    ~KeymapManager();
    KeymapManager(const KeymapManager&) = delete;
    KeymapManager& operator=(const KeymapManager&) = delete;

    // A known name (case ignored) takes the new handler, and moves when its category changes; its
    // bindings stay and defaultKey adds none. A new name gets one binding from defaultKey
    // ("undefined": code 0) and is inserted before the first command of the same category whose
    // name sorts after it, or before the first command of a higher category.
    void registerCommand(const char* name, KeyCommandHandler handler, int category, const char* defaultKey);
    // Registers the game's commands, adds the two fixed bindings and reads the file of the setting
    // Current_Keymap.
    void load();
    // Reads the key-map file named by fileName() from the program folder; a missing file or
    // section binds nothing.
    void readFile();
    // Reads the key-map file at path; one that is there but cannot be read, or binds nothing, is
    // reported.
    void readFileAt(const std::string& path);
    // Binds one line of a section (blanks, comments and the "=" rules applied). Lines too long for
    // the format and reserved keys are skipped with a message.
    void bindLine(const std::string& line);

    // The key code of a key event: its key's low byte with the modifier bits of its flag word.
    static std::uint16_t keyCodeFromEvent(const GumpEvent& event);
    // Runs the handler of the first command bound to the event's key code; its answer, 0 when no
    // command is bound or the command has no handler.
    int dispatchKeyEvent(const GumpEvent& event);
    // The first command (in list order) with a binding of that code, or null.
    KeyCommand* findCommandByCode(std::uint16_t code) const;
    // The command of that name (case ignored), or null.
    KeyCommand* findCommand(const char* name) const;

    const std::vector<std::unique_ptr<KeyCommand>>& commands() const { return commands_; }
    const std::string& fileName() const { return fileName_; }
    // Takes the key-map file name; false (name unchanged) for a name that would leave the
    // program folder (absolute, or with a ".." step) or is longer than the format allows.
    bool setFileName(const std::string& name);

    // Section name of a category 0..10.
    static const char* sectionName(int category);

private:
    void insertInOrder(std::unique_ptr<KeyCommand> command);

    std::vector<std::unique_ptr<KeyCommand>> commands_;
    std::string fileName_;
};

// Opens the journal from the "pause" command; set by the game interface once it exists.
extern void (*pauseJournalOpener)();

// Published by the constructor; null while none exists.
extern KeymapManager* keymapManager;
