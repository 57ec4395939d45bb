/*
 * Takes requests to save and load when they are asked for and carries them out later, one per call
 * of serveRequests. The request methods only set flags and note the slot, label and picture;
 * serveRequests picks one in a fixed order and hands it on to the code that writes or reads the
 * files. Messages and fatal errors go through two replaceable function pointers, so a caller can
 * redirect them for a while and then restore them.
 */
#include "shell/SaveGameManager.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "core/CrashBox.h"
#include "npc/NPCRecord.h"
#include "scene/GrabbedFrame.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/SaveMoment.h"
#include "ui/JournalBook.h"
#include "ui/MessageGump.h"

std::FILE*& SaveGameManager::stream = SaveStream::current;
bool& SaveGameManager::streamError = SaveStream::error;
bool SaveGameManager::loading = false;
bool SaveGameManager::quickSavePending = false;
bool SaveGameManager::loadPending = false;
bool SaveGameManager::savePending = false;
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

// The player's save waiting for the frame's save step.
struct PendingSave {
    int slot = 0;
    std::string label;
    std::optional<GrabbedFrame> thumbnail;
};
PendingSave pendingSave;

WorldView* gameWorldView()
{
    return gameApp ? gameApp->worldView : nullptr;
}

void servePendingSave()
{
    // The flag and the request are cleared before anything can fail, so a refused save is not
    // tried again every frame.
    SaveGameManager::savePending = false;
    PendingSave request = std::exchange(pendingSave, PendingSave{});
    if (const std::string why = SaveMoment::refusal(); !why.empty()) {
        SaveGameManager::showMessage(why.c_str());
        return;
    }
    // The picture held when the save was asked for is the thumbnail, and is let go after.
    WorldView* view = gameWorldView();
    // save grabs a frame of its own when the view holds none, and that would show a later moment;
    // handing the requested picture back prevents it.
    const bool held = view && request.thumbnail;
    if (held)
        view->setGrabbedFrame(std::move(request.thumbnail));
    if (SaveGameManager::save(request.slot, nullptr, request.label.c_str()))
        logMessage("save: slot %d written", request.slot);
    if (held)
        view->setGrabbedFrame(std::nullopt);
}
SaveGameManager::FatalHandler fatalHandler = defaultFatalHandler;

bool freshPress(std::uint32_t flags)
{
    return (flags & KeyPressed) && !(flags & KeyReleased);
}

} // namespace

int SaveGameManager::unlockSaving()
{
    // Stopping at 0 keeps a surplus unlock from cancelling a later lock: from -1 the next lock
    // would only reach 0 and saving would still be allowed.
    if (saveLockCount > 0)
        --saveLockCount;
    return saveLockCount;
}

void SaveGameManager::requestLoad(int slot)
{
    loadPending = true;
    requestedSlot = slot;
}

void SaveGameManager::requestSave(int slot, const std::string& label)
{
    // A second request before the first is served replaces it. The picture is copied, since the
    // view may let go of its own before the save is made.
    savePending = true;
    pendingSave.slot = slot;
    pendingSave.label = label;
    const WorldView* view = gameWorldView();
    const GrabbedFrame* held = view ? view->grabbedFrame() : nullptr;
    pendingSave.thumbnail = held ? std::optional<GrabbedFrame>(*held) : std::nullopt;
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
    // -1 sends serveRequests to the quick save file and drops a slot asked for earlier.
    requestedSlot = -1;
    currentFile = QuickSaveFile;
}

bool SaveGameManager::savingAllowed()
{
    return npcTable[0].hitPoints != 0 && saveLockCount == 0;
}

// While an open book keeps the player's save waiting, a quick save or a load can be served ahead
// of it; the save stays pending.
bool SaveGameManager::serveRequests()
{
    // A player's save waits while a book is open (one opened right after the asking book closed):
    // it is made at a moment with none, as the test seam's are.
    if (savePending && !currentBook) {
        servePendingSave();
    } else if (quickSavePending) {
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

// The default handler never returns, but a replacement such as load's refuseSlot does, so a caller
// must stop by itself afterwards.
void SaveGameManager::fatal(const char* text)
{
    fatalHandler(text);
}
