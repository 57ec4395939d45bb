/*
 * Reads names, gump shapes and entry numbers from an archive that stays open between calls. Each
 * getter goes through entrySize, which turns a closed archive, a negative type or a missing entry
 * into size 0, so the getters need no checks for those. Nothing is cached: each query reads the
 * archive.
 */
#include "world/TypeNameManager.h"

#include <cstring>
#include <utility>

#include "core/FileProblems.h"
#include "core/FlexFile.h"
#include "core/detail/LittleEndian.h"
#include "platform/win/FileSystem.h"

TypeNameManager* typeNameManager = nullptr;

namespace {

constexpr int nameOffset = 6;
constexpr int minimumNamedEntry = 8;

} // namespace

TypeNameManager::TypeNameManager(std::string path) : path_(std::move(path))
{
    typeNameManager = this;
}

TypeNameManager::~TypeNameManager()
{
    close();
    // A manager built later takes over the global, and destroying an older one must not clear it.
    if (typeNameManager == this)
        typeNameManager = nullptr;
}

bool TypeNameManager::open(bool writable)
{
    // The old archive is closed first, so a failed open leaves none open.
    close();
    if (!win::fileExists(path_.c_str()))
        return false;
    const win::DWORD access = writable ? win::GENERIC_READ | win::GENERIC_WRITE : win::GENERIC_READ;
    auto archive = std::make_unique<FlexFile>(path_.c_str(), access, 0, 1);
    if (!archive->isOpen()) {
        FileProblems::reportUnlessMissing(path_, archive->refusal());
        return false;
    }
    archive_ = std::move(archive);
    return true;
}

void TypeNameManager::close()
{
    archive_.reset();
}

int TypeNameManager::entrySize(int type) const
{
    if (!archive_ || type < 0)
        return 0;
    const int size = archive_->entrySize(type);
    return size > 0 ? size : 0;
}

bool TypeNameManager::readStart(int type, std::uint8_t* buffer, int count) const
{
    // The size test comes first: for a positive count it also proves that archive_ is set.
    return entrySize(type) >= count && archive_->readEntry(type, buffer, count, 0) == count;
}

int TypeNameManager::getNameLength(int type) const
{
    const int size = entrySize(type);
    // An 8-byte entry has a name of 2 bytes; one of 7 counts as unnamed and gives -1.
    return size >= minimumNamedEntry ? size - nameOffset : -1;
}

bool TypeNameManager::getName(int type, char* buffer) const
{
    const int length = getNameLength(type);
    if (length < 0)
        return false;
    // Read into a temporary first, so a short read leaves the caller's buffer as it was. The
    // buffer must hold getNameLength bytes.
    std::vector<std::uint8_t> name(static_cast<std::size_t>(length));
    if (archive_->readEntry(type, name.data(), length, nameOffset) != length)
        return false;
    std::memcpy(buffer, name.data(), name.size());
    return true;
}

bool TypeNameManager::getGumpShape(int type, std::int16_t& shape) const
{
    std::uint8_t start[nameOffset];
    // Six bytes are enough, so a type without a name can still have a shape.
    if (!readStart(type, start, nameOffset)) {
        shape = defaultGumpShape;
        return false;
    }
    shape = static_cast<std::int16_t>(detail::loadU16(start + 4));
    return true;
}

bool TypeNameManager::getEntryNumber(int type, std::int32_t& number) const
{
    std::uint8_t start[4];
    if (!readStart(type, start, 4)) {
        number = -1;
        return false;
    }
    number = detail::loadI32(start);
    return true;
}
