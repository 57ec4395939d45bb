/*
 * Looks up conversation texts by key and copies text entries out of two archives, all held in one
 * static state. A caller turns a key into an entry number, asks for its length, allocates that
 * many 16-bit characters and then reads; the miscellaneous archive is entered by number alone.
 * While an archive is closed, its length and read calls answer false.
 */
#include "talk/TextManager.h"

#include "core/DataFileNames.h"
#include "core/FileProblems.h"
#include "core/FlexFile.h"
#include "core/GameState.h"
#include "core/HashTableFile.h"
#include "platform/win/FileIo.h"
#include "platform/win/FileSystem.h"

#include <memory>

namespace {

struct TextState {
    std::unique_ptr<FlexFile> text;
    std::unique_ptr<FlexFile> misc;
    HashTableFile keys;
    CrcTable crcs{};
};

TextState state;

std::unique_ptr<FlexFile> openArchive(const std::string& path, bool writable)
{
    // An absent file gives null without a report; one that exists but is refused is reported with
    // the reason.
    if (!win::fileExists(path.c_str()))
        return nullptr;
    const win::DWORD access = writable ? win::GENERIC_READ | win::GENERIC_WRITE : win::GENERIC_READ;
    auto archive = std::make_unique<FlexFile>(path.c_str(), access, 0, 1);
    if (!archive->isOpen()) {
        FileProblems::reportUnlessMissing(path, archive->refusal());
        return nullptr;
    }
    return archive;
}

bool entryLength(FlexFile* archive, std::int32_t id, std::int32_t& length)
{
    length = 0;
    if (!archive)
        return false;
    const FlexEntry entry = archive->getEntry(id);
    if (entry.size <= 0)
        return false;
    // An odd last byte is dropped: 7 bytes count as 3 characters, and a 1-byte entry counts as
    // having no text.
    length = entry.size / 2;
    return length > 0;
}

bool readEntry(FlexFile* archive, std::int32_t id, std::uint16_t* buffer)
{
    std::int32_t length = 0;
    if (!buffer || !entryLength(archive, id, length))
        return false;
    // The bytes go through a temporary vector, so a short read leaves the caller's buffer
    // untouched.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length) * 2);
    if (archive->readEntry(id, bytes.data(), static_cast<std::int32_t>(bytes.size()), 0) !=
        static_cast<std::int32_t>(bytes.size()))
        return false;
    // The low byte comes first: 0x41, 0x01 becomes 0x0141.
    for (std::int32_t i = 0; i < length; ++i)
        buffer[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return true;
}

} // namespace

void TextManager::open(bool writable)
{
    const std::string textPath = dataPath("static", dataFileNames.text.c_str());
    const std::string keyPath = dataPath("static", "text.dat");
    close();
    // findTextId needs this table for its lookups; close leaves it in place.
    buildCrcTable(state.crcs, 0x04C11DB7u);
    if (!state.keys.load(keyPath)) {
        FileProblems::reportUnlessMissing(keyPath);
        return;
    }
    state.text = openArchive(textPath, writable);
    // The loaded keys stay, so findTextId can still succeed while getTextLength answers false.
    if (!state.text)
        return;
    state.misc = openArchive(dataPath("static", dataFileNames.miscText.c_str()), writable);
}

void TextManager::close()
{
    state.text.reset();
    state.keys.clear();
    state.misc.reset();
}

bool TextManager::findTextId(const char* key, std::int32_t& id)
{
    return state.keys.lookup(state.crcs, key, id);
}

bool TextManager::getTextLength(std::int32_t id, std::int32_t& length)
{
    return entryLength(state.text.get(), id, length);
}

bool TextManager::readText(std::int32_t id, std::uint16_t* buffer)
{
    return readEntry(state.text.get(), id, buffer);
}

bool TextManager::getMiscTextLength(std::int32_t id, std::int32_t& length)
{
    return entryLength(state.misc.get(), id, length);
}

bool TextManager::readMiscText(std::int32_t id, std::uint16_t* buffer)
{
    return readEntry(state.misc.get(), id, buffer);
}

bool TextManager::hasKeyTable() { return !state.keys.empty(); }
bool TextManager::hasTextArchive() { return state.text != nullptr; }
bool TextManager::hasMiscArchive() { return state.misc != nullptr; }
