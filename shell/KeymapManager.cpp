/*
 * Holds the game's key commands, binds keys to them from the key-map file and runs the handler of
 * the command that a key event matches. Loading registers the built-in commands without keys, adds
 * two fixed bindings and then reads the file, whose bindings join those already there. The list
 * stays sorted by category and then by name, and lookups take the first match, so this order
 * decides which command gets a key bound twice. Registering a known name again replaces its
 * handler and keeps its bindings, so code that owns a command can do so after the file is read.
 */
#include "shell/KeymapManager.h"

#include "Gumps/GumpEvent.h"
#include "core/CrashBox.h"
#include "core/FileProblems.h"
#include "platform/win/Profile.h"
#include "shell/GameSettings.h"
#include "shell/KeyNames.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

// The manager constructed last, or null once that one is destroyed.
KeymapManager* keymapManager = nullptr;
void (*pauseJournalOpener)() = nullptr;

namespace {

// True for a fresh press; a release or the repeat of a held key is not one.
bool isPress(const GumpEvent& event)
{
    return (event.modifiers & GumpEvent::Press) && !(event.modifiers & GumpEvent::Repeat);
}

// Does nothing until pauseJournalOpener is set.
int pauseCommand(const void* event)
{
    if (event && isPress(*static_cast<const GumpEvent*>(event)) && pauseJournalOpener)
        pauseJournalOpener();
    return 0;
}

// Answers 0, just as dispatchKeyEvent does for a command without a handler.
int ignoreCommand(const void*)
{
    return 0;
}

struct CommandRow {
    const char* name;
    int category;
};

// The game's commands in registration order. Their handlers are given by the code that owns each
// command when it registers it again.
constexpr CommandRow commandTable[] = {
    {"sidestep_left", 0}, {"sidestep_right", 0}, {"forward", 0}, {"backward", 0}, {"jump", 0}, {"climb", 0},
    {"mouse_left", 0}, {"mouse_right", 0}, {"mouse_up", 0}, {"mouse_down", 0}, {"mouse_button1", 0},
    {"mouse_button2", 0},
    {"activate_hand", 1}, {"activate_inventory", 1}, {"toggle_mainUI", 1}, {"toggle_equipmentUI", 1},
    {"examine", 1}, {"pause", 1}, {"open_journal", 1}, {"open_spellbook", 1}, {"open_world_map", 1},
    {"journal_load", 1}, {"journal_save", 1}, {"journal_options", 1}, {"journal_diary_last_page", 1},
    {"journal_diary_first_page", 1}, {"journal_bestiary", 1}, {"journal_history", 1}, {"journal_stats", 1},
    {"spellbook_circle_0", 1}, {"spellbook_circle_1", 1}, {"spellbook_circle_2", 1}, {"spellbook_circle_3", 1},
    {"spellbook_circle_4", 1}, {"spellbook_circle_5", 1}, {"spellbook_circle_6", 1}, {"spellbook_circle_7", 1},
    {"spellbook_circle_8", 1}, {"spellbook_rituals", 1}, {"spellbook_reagents", 1}, {"spellbook_glossary", 1},
    {"book_next_page", 1}, {"book_previous_page", 1}, {"exit_game", 1},
    {"enter_combat", 2}, {"target_lock", 2}, {"get_target_lock", 2}, {"defend", 2},
    {"invert_mouse", 4}, {"exit_to_new_camera", 4}, {"exit_to_old_camera", 4}, {"mouseSensitivity_increase", 4},
    {"mouseSensitivity_decrease", 4}, {"pitchlocked", 4}, {"take_screenshot", 4}, {"toggle_screen_center", 4},
    {"momentary_first_person", 4}, {"flush_music", 4}, {"flush_spells", 4},
    {"yaw_left", 5}, {"yaw_right", 5}, {"spin_camera", 5}, {"camera_in", 5}, {"camera_out", 5},
    {"camera_way_in", 5}, {"camera_way_out", 5}, {"pitch_up", 5}, {"pitch_down", 5}, {"zoom_in", 5},
    {"zoom_reset", 5}, {"zoom_out", 5}, {"camera_mode", 5}, {"momentary_camera_mode", 5},
    {"clipping_plane_in", 7}, {"clipping_plane_out", 7}, {"clipping_plane_reset", 7}, {"middle_plane_in", 7},
    {"middle_plane_out", 7}, {"middle_plane_reset", 7},
    {"next_mono_screen", 8}, {"previous_mono_screen", 8}, {"avatar_pathfind", 8}, {"pass_one_hour", 8},
    {"unpass_one_hour", 8}, {"pass_one_minute", 8}, {"unpass_one_minute", 8}, {"sunrise_sunset", 8},
    {"toggle_sun", 8}, {"toggle_wind", 8}, {"toggle_storms", 8}, {"toggle_avatar_fly", 8},
    {"toggle_avatar_fast", 8}, {"toggle_avatar_invulnerable", 8},
    {"recharge_mana", 10}, {"spells_0-2", 10}, {"spells_3-5", 10}, {"spells_6-8", 10}, {"fill_spellbook", 10},
};
static_assert(sizeof commandTable / sizeof commandTable[0] == 98);

// The index is a command's category and the text is the section asked for in the key-map file, so
// a change of order or spelling here changes what is read.
constexpr const char* sectionNames[KeymapManager::CategoryCount] = {
    "Movement Commands", "Interaction Commands", "Combat Commands", "Magic Commands",
    "General Options Commands", "Camera Control commands", "H3D Control Commands", "Engine Tuning Commands",
    "Cheat Commands", "Development Control Commands", "Code test Commands",
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

KeymapManager::KeymapManager()
{
    keymapManager = this;
}

// Clears the global only while it still names this manager, so that destroying an older one leaves
// a newer one in place.
KeymapManager::~KeymapManager()
{
    if (keymapManager == this)
        keymapManager = nullptr;
}

// A category without a section, such as FileOnlyCategory, gives an empty text.
const char* KeymapManager::sectionName(int category)
{
    return category >= 0 && category < CategoryCount ? sectionNames[category] : "";
}

// Stops at the first command of a higher category, or of the same category with a later name,
// ignoring case. "jump" in category 0 thus goes after "forward" and before "mouse_button1";
// FileOnlyCategory, being 0xFFFF, sorts to the end.
void KeymapManager::insertInOrder(std::unique_ptr<KeyCommand> command)
{
    auto at = commands_.begin();
    for (; at != commands_.end(); ++at) {
        if ((*at)->category > command->category)
            break;
        if ((*at)->category == command->category && strcasecmp((*at)->name.c_str(), command->name.c_str()) > 0)
            break;
    }
    commands_.insert(at, std::move(command));
}

// For a name already in the list defaultKey is ignored, and the bindings the command has are kept.
void KeymapManager::registerCommand(const char* name, KeyCommandHandler handler, int category, const char* defaultKey)
{
    for (auto it = commands_.begin(); it != commands_.end(); ++it) {
        if (strcasecmp((*it)->name.c_str(), name) != 0)
            continue;
        (*it)->handler = handler;
        if ((*it)->category != category) {
            // The command is taken out before its slot is erased, and the return below follows at
            // once because the erase ends the use of the iterator. Only the owning pointer moves,
            // so a KeyCommand pointer held elsewhere stays good.
            std::unique_ptr<KeyCommand> moved = std::move(*it);
            commands_.erase(it);
            moved->category = category;
            insertInOrder(std::move(moved));
        }
        return;
    }
    auto command = std::make_unique<KeyCommand>(name, handler, category);
    // Without a default key the command still gets one binding, with code 0.
    command->addBinding(defaultKey ? defaultKey : "undefined");
    insertInOrder(std::move(command));
}

void KeymapManager::load()
{
    for (const CommandRow& row : commandTable) {
        KeyCommandHandler handler = nullptr;
        if (std::string_view(row.name) == "pause")
            handler = pauseCommand;
        else if (std::string_view(row.name) == "book_next_page" || std::string_view(row.name) == "book_previous_page")
            handler = ignoreCommand;
        registerCommand(row.name, handler, row.category, "undefined");
    }
    // These go to addBinding directly and so do not pass the reserved-name check of the file's
    // lines; "shift+escape" becomes 0x11B.
    const struct {
        const char* key;
        const char* command;
    } fixed[] = {{"shift+escape", "exit_to_old_camera"}, {"PrintScrn", "take_screenshot"}};
    for (const auto& binding : fixed) {
        if (KeyCommand* command = findCommand(binding.command))
            command->addBinding(binding.key);
        else
            registerCommand(binding.command, nullptr, KeyCommand::FileOnlyCategory, binding.key);
    }
    if (!setFileName(gameSettings.currentKeymap.value))
        logMessage("The key map %s lies outside the game folder; it is not read.", gameSettings.currentKeymap.value);
    // A refused name leaves fileName_ as it was; if that is empty, nothing is read.
    readFile();
}

// Refuses a name that is too long, holds a zero byte, starts at a root, contains a colon or has
// ".." as a whole step. "maps/../a.ini" is refused, while "maps/a..b.ini" is taken. An empty name
// is taken too and means that no file is read.
bool KeymapManager::setFileName(const std::string& name)
{
    if (name.size() > MaxFileName || name.find('\0') != std::string::npos)
        return false;
    if (!name.empty() && (name.front() == '/' || name.front() == '\\' || name.find(':') != std::string::npos))
        return false;
    std::size_t start = 0;
    // start equals the size for an empty name or after a trailing slash; the step is then empty,
    // and the next start lies past the size and ends the loop.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    fileName_ = name;
    return true;
}

void KeymapManager::readFile()
{
    if (fileName_.empty())
        return;
    // No separator is added, so the folder's text has to end with one.
    readFileAt(std::string(gameSettings.programFolder) + fileName_);
}

void KeymapManager::readFileAt(const std::string& path)
{
    if (!FileProblems::checkReadable(path))
        return;
    std::vector<char> section(SectionSize);
    bool anyLine = false;
    for (int category = 0; category < CategoryCount; ++category) {
        const win::DWORD used = win::getPrivateProfileSection(sectionNames[category], section.data(),
                                                               static_cast<win::DWORD>(section.size()), path.c_str());
        anyLine = anyLine || used > 0;
        std::size_t at = 0;
        while (at < used) {
            // The section arrives as lines that each end in a zero byte, so the string stops at
            // its own line and the step adds one for that byte: after "w=forward", 9 characters
            // long, the next line starts at 10.
            const std::string line(section.data() + at);
            at += line.size() + 1;
            // The section is not passed on, so a line binds its command whichever section it
            // stands in.
            bindLine(line);
        }
    }
    // Text without any of the sections (a damaged or foreign file) leaves every key unbound.
    if (!anyLine)
        FileProblems::report(path, "binds no key in any of the key map's sections");
}

// Binds one line of the form key=command. "ctrl + w = forward ; walk" shrinks to "ctrl+w=forward"
// and adds 0x457 to the command forward.
void KeymapManager::bindLine(const std::string& raw)
{
    std::string line;
    for (char c : raw) {
        if (!isBlank(c))
            line += c;
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != ';')
            continue;
        // A semicolon followed by a single equals sign is the key itself: ";=jump" binds it.
        // ";==jump" is a commented-out binding of the = key.
        const bool bindsSemicolon = i + 1 < line.size() && line[i + 1] == '=' && (i + 2 >= line.size() || line[i + 2] != '=');
        if (!bindsSemicolon) {
            line.resize(i);
            break;
        }
    }
    if (line.empty())
        return;
    if (line.size() > MaxLine) {
        logMessage("The key map line %.63s... is too long; it is skipped.", line.c_str());
        return;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos)
        return;
    std::string keyText = line.substr(0, equals);
    std::size_t commandStart = equals + 1;
    // A second equals sign right after the first means that the = key is part of the key text:
    // "==jump" splits into "=" and "jump", and "ctrl+==jump" into "ctrl+=" and "jump".
    if (commandStart < line.size() && line[commandStart] == '=') {
        keyText += '=';
        ++commandStart;
    }
    const std::string commandName = line.substr(commandStart);
    if (keyText.size() > MaxName || commandName.size() > MaxName) {
        logMessage("The key map line %s has a key or command name too long; it is skipped.", line.c_str());
        return;
    }
    // isReservedKeyName compares with capitals only.
    std::transform(keyText.begin(), keyText.end(), keyText.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (isReservedKeyName(keyText)) {
        logMessage("The key combination:\n\t(%s)\nis reserved.\n\nPlease remap command:\n\t(%s)\nto keys excluding "
                   "ESC, F1, F2, ..., F12.",
                   keyText.c_str(), commandName.c_str());
        return;
    }
    // A name no one has registered yet is kept with its key but without a handler, so a later
    // registerCommand under that name finds the key already bound.
    if (KeyCommand* command = findCommand(commandName.c_str()))
        command->addBinding(keyText);
    else
        registerCommand(commandName.c_str(), nullptr, KeyCommand::FileOnlyCategory, keyText.c_str());
}

// Builds the code in the form parseKeyCombination gives, so the two can be compared directly. One
// flag of a modifier's three is enough: key 0x41 with flags 0x4 and 0x8 gives 0x541.
std::uint16_t KeymapManager::keyCodeFromEvent(const GumpEvent& event)
{
    std::uint16_t code = static_cast<std::uint16_t>(event.key & 0xFF);
    const std::uint32_t flags = event.modifiers;
    if (flags & (0x4 | 0x800 | 0x1000))
        code |= keycode::Shift;
    if (flags & (0x8 | 0x80 | 0x100))
        code |= keycode::Ctrl;
    if (flags & (0x40 | 0x200 | 0x400))
        code |= keycode::Alt;
    if (flags & 0x8000)
        code |= keycode::Extended;
    return code;
}

// Passes presses, repeats and releases alike to the handler, so a handler that wants only fresh
// presses has to check for them, as pauseCommand does. Its answer is returned as it is.
int KeymapManager::dispatchKeyEvent(const GumpEvent& event)
{
    const int key = event.key & 0xFF;
    if (key == 91 && (event.modifiers & GumpEvent::Extended))
        return static_cast<int>(event.modifiers);
    // Shift, Ctrl and Alt pressed by themselves are answered with their own key code and run no
    // command.
    if (key == 16 || key == 17 || key == 18)
        return key;
    // The whole code has to match, so a command bound to 0x57 is not found while Shift makes it
    // 0x157.
    const KeyCommand* command = findCommandByCode(keyCodeFromEvent(event));
    if (!command || !command->handler)
        return 0;
    return command->handler(&event);
}

// When several commands hold the code, the one in the lowest category wins, then the first by
// name, whether or not it has a handler.
KeyCommand* KeymapManager::findCommandByCode(std::uint16_t code) const
{
    for (const auto& command : commands_) {
        if (command->hasBinding(code))
            return command.get();
    }
    return nullptr;
}

// Ignores case, as registerCommand does, so both agree on which command a name means. Null when
// there is none.
KeyCommand* KeymapManager::findCommand(const char* name) const
{
    for (const auto& command : commands_) {
        if (strcasecmp(command->name.c_str(), name) == 0)
            return command.get();
    }
    return nullptr;
}
