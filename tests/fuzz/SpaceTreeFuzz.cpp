// The enclosed-space and space-tree readers over arbitrary bytes. The first two bytes give the
// length of a space entry taken from what follows; the rest is map 1's tree entry. The space goes
// into the spaces archive beside three sound ones of map 1; the system then reads map 1's tree
// (or builds it), looks points up, builds the damaged space's own map and writes its tree back.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/FlexFile.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "platform/win/FileIo.h"
#include "tools/SpaceWriter.h"

namespace {

bool writeArchive(const std::string& path, int entryCount, int index, const std::uint8_t* data, std::size_t size,
                  bool withRooms)
{
    std::error_code error;
    std::filesystem::remove(path, error);
    FlexFile archive(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, entryCount, 1);
    if (!archive.isOpen())
        return false;
    if (withRooms) {
        for (int room = 0; room < 3; ++room) {
            const float x = 100.0f * static_cast<float>(room);
            const std::vector<std::uint8_t> bytes =
                spaceEntryBytes(boxSpace(1, Vector3(x, 0, 0), Vector3(x + 100, 100, 100), room));
            archive.writeEntry(room + 1, bytes.data(), static_cast<std::int32_t>(bytes.size()), AllocAtEnd);
        }
    }
    if (size > 0)
        archive.writeEntry(index, data, static_cast<std::int32_t>(size), AllocAtEnd);
    archive.close();
    return true;
}

// A folder of this process's own, removed at exit.
struct ScratchFolder {
    std::string path;
    ScratchFolder()
        : path((std::filesystem::temp_directory_path() / ("q7-space-fuzz-" + std::to_string(getpid()))).string())
    {
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t spaceSize = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
    const std::uint8_t* space = data + 2;
    const std::uint8_t* tree = space + spaceSize;
    const std::size_t treeSize = size - 2 - spaceSize;

    static const ScratchFolder scratch;
    const std::string& folder = scratch.path;
    const std::string spaces = folder + "/spaces.flx";
    const std::string trees = folder + "/treedat.flx";
    if (!writeArchive(spaces, EnclosedSpaceSystem::spaceSlots, 0, space, spaceSize, true) ||
        !writeArchive(trees, EnclosedSpaceSystem::treeEntries, 1, tree, treeSize, false))
        return 0;

    {
        EnclosedSpaceSystem system(spaces, trees, false);
        system.loadTreeForMap(1);
        if (const SpaceTreeNode* root = system.root()) {
            for (float x = -50.0f; x <= 350.0f; x += 25.0f)
                root->findSpace(Vector3(x, 50.0f, 50.0f));
        }
        if (const EnclosedSpace* damaged = system.space(0)) {
            system.buildTreeForMap(damaged->map);
            if (const SpaceTreeNode* root = system.root())
                root->findSpace(Vector3(0, 0, 0));
        }
        FlexFile out(trees.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, EnclosedSpaceSystem::treeEntries, 1);
        if (out.isOpen()) {
            system.writeTreeForMap(out, 2);
            out.close();
        }
    }
    return 0;
}
