#include "shell/SaveGameManager.h"

#include <cstdlib>
#include <utility>

#include "core/CrashBox.h"
#include "npc/NPCRecord.h"
#include "shell/GameApp.h"
#include "ui/MessageGump.h"

std::FILE*& SaveGameManager::stream = SaveStream::current;
bool& SaveGameManager::streamError = SaveStream::error;
bool SaveGameManager::loading = false;
bool SaveGameManager::quickSavePending = false;
bool SaveGameManager::loadPending = false;
int SaveGameManager::requestedSlot = -1;
std::string SaveGameManager::currentFile;
std::string SaveGameManager::failedBlock;
int SaveGameManager::saveLockCount = 0;
SaveGameHeader SaveGameManager::header;

namespace {

constexpr const char* QuickSaveFile = "testsave.dat";
constexpr std::uint32_t KeyPressed = 0x20;
constexpr std::uint32_t KeyReleased = 0x10000;

// An OK box over the top gump; standard error while no gump can show it.
void defaultMessageSink(const char* text)
{
    logMessage("%s", text);
    if (!::showMessage(text))
        std::fprintf(stderr, "%s\n", text);
}

void defaultFatalHandler(const char* text)
{
    GameApp::errorBox(0, nullptr, "%s", text);
    std::exit(-1);
}

SaveGameManager::MessageSink messageSink = defaultMessageSink;
SaveGameManager::FatalHandler fatalHandler = defaultFatalHandler;

bool freshPress(std::uint32_t flags)
{
    return (flags & KeyPressed) && !(flags & KeyReleased);
}

} // namespace

int SaveGameManager::unlockSaving()
{
    if (saveLockCount > 0)
        --saveLockCount;
    return saveLockCount;
}

void SaveGameManager::requestLoad(int slot)
{
    loadPending = true;
    requestedSlot = slot;
}

void SaveGameManager::requestQuickSave(int /*key*/, std::uint32_t flags)
{
    if (!freshPress(flags))
        return;
    quickSavePending = true;
    currentFile = QuickSaveFile;
}

void SaveGameManager::requestQuickLoad(int /*key*/, std::uint32_t flags)
{
    if (!freshPress(flags))
        return;
    loadPending = true;
    requestedSlot = -1;
    currentFile = QuickSaveFile;
}

bool SaveGameManager::savingAllowed()
{
    return npcTable[0].hitPoints != 0 && saveLockCount == 0;
}

bool SaveGameManager::serveRequests()
{
    if (quickSavePending) {
        writeProcesses(QuickSaveFile);
    } else if (loadPending) {
        if (requestedSlot >= 0)
            load(requestedSlot);
        else
            readProcesses(QuickSaveFile);
    } else {
        return false;
    }
    return true;
}

SaveGameManager::MessageSink SaveGameManager::setMessageSink(MessageSink sink)
{
    return std::exchange(messageSink, sink ? sink : defaultMessageSink);
}

void SaveGameManager::showMessage(const char* text)
{
    messageSink(text);
}

SaveGameManager::FatalHandler SaveGameManager::setFatalHandler(FatalHandler handler)
{
    return std::exchange(fatalHandler, handler ? handler : defaultFatalHandler);
}

void SaveGameManager::fatal(const char* text)
{
    fatalHandler(text);
}
