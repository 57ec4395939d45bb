/*
 * Fills fixed slots with the spaces found in one archive at construction, then holds the tree of
 * one map at a time. A map change first tries the tree archive and falls back on building the tree
 * from the loaded spaces. A space's slot number is its identity throughout, so the tree, the map
 * list and the links between spaces all refer to it. Tree entries point at spaces owned by the
 * slots, which must therefore outlive the tree.
 */
#include "motion/spaces/EnclosedSpaceSystem.h"

#include "core/CrashBox.h"
#include "core/FileProblems.h"
#include "core/FlexFile.h"
#include "platform/win/FileIo.h"
#include "platform/win/FileSystem.h"

#include <utility>

EnclosedSpaceSystem* enclosedSpaceSystem = nullptr;

EnclosedSpaceSystem::EnclosedSpaceSystem(std::string spacesPath, std::string treePath, bool writable,
                                         const int* gameMode)
    : treePath_(std::move(treePath)), gameMode_(gameMode)
{
    if (!win::fileExists(spacesPath.c_str())) {
        logMessage("Enclosed space archive %s is missing: the world has no enclosed spaces.", spacesPath.c_str());
        enclosedSpaceSystem = this;
        return;
    }
    const win::DWORD access = writable ? (win::GENERIC_READ | win::GENERIC_WRITE) : win::GENERIC_READ;
    auto archive = std::make_unique<FlexFile>();
    // On refusal archive_ stays null and the global pointer is not set, so an archive that exists
    // but cannot be opened leaves no registered system.
    if (!archive->open(spacesPath.c_str(), access, spaceSlots, 1)) {
        FileProblems::report(spacesPath, FileProblems::describe(spacesPath, archive->refusal()));
        return;
    }
    // The member must be set before loadSpaces, which reads through it.
    archive_ = std::move(archive);
    enclosedSpaceSystem = this;
    loadSpaces();
}

EnclosedSpaceSystem::~EnclosedSpaceSystem()
{
    clearTree();
    if (archive_)
        archive_->close();
    if (enclosedSpaceSystem == this)
        enclosedSpaceSystem = nullptr;
    if (EnclosedSpaceLink::installed() == this)
        EnclosedSpaceLink::install(nullptr);
}

void EnclosedSpaceSystem::loadSpaces()
{
    std::vector<std::uint8_t> present(spaceSlots, 0);
    archive_->getEntryPresence(present.data(), 0, spaceSlots);
    for (int i = 0; i < spaceSlots; ++i) {
        if (present[i])
            loadSpace(i);
        else
            spaces_[i].reset();
        // A slot that failed to load is not listed, so users of loaded_ can dereference its slots
        // without a null test.
        if (spaces_[i])
            loaded_.push_back(i);
    }
}

void EnclosedSpaceSystem::loadSpace(int index)
{
    spaces_[index].reset();
    const std::int32_t size = archive_->entrySize(index);
    if (size <= 0)
        return;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (archive_->readEntry(index, bytes.data(), size, 0) != size) {
        logMessage("Enclosed space %d cannot be read.", index);
        return;
    }
    auto loaded = std::make_unique<EnclosedSpace>();
    if (!loaded->read(bytes)) {
        logMessage("Enclosed space %d is shorter than its records: dropped.", index);
        return;
    }
    spaces_[index] = std::move(loaded);
}

EnclosedSpace* EnclosedSpaceSystem::space(std::int32_t index) const
{
    // Links use -1 for no space, which gives null here like an empty slot.
    return index >= 0 && index < spaceSlots ? spaces_[index].get() : nullptr;
}

void EnclosedSpaceSystem::clearTree()
{
    // root_ only points into nodes_, so the two are dropped together.
    root_ = nullptr;
    nodes_.clear();
    mapSpaces_.clear();
}

void EnclosedSpaceSystem::loadTreeForMap(std::int32_t map)
{
    clearTree();
    currentMap_ = map;
    if (map == 0)
        return;
    bool read = false;
    if (win::fileExists(treePath_.c_str())) {
        FlexFile archive;
        if (archive.open(treePath_.c_str(), win::GENERIC_READ, treeEntries, 1)) {
            read = readTreeForMap(archive, map);
            archive.close();
        }
    }
    if (!read)
        buildTreeForMap(map);
}

void EnclosedSpaceSystem::buildTreeForMap(std::int32_t map)
{
    clearTree();
    currentMap_ = map;
    root_ = nodes_.emplace_back(std::make_unique<SpaceTreeNode>()).get();
    for (int i = 0; i < spaceSlots; ++i) {
        EnclosedSpace* candidate = spaces_[i].get();
        if (!candidate || candidate->map != map)
            continue;
        candidate->index = static_cast<std::int16_t>(i);
        SpaceTreeEntry entry;
        entry.space = candidate;
        entry.computeCorners();
        // Inserting at the front reverses the order: slots 3, 7 and 9 stand as 9, 7, 3 in the
        // root, but as 3, 7, 9 in mapSpaces_.
        root_->entries.insert(root_->entries.begin(), std::move(entry));
        ++root_->count;
        mapSpaces_.push_back(i);
    }
    root_->split(nodes_);
}
