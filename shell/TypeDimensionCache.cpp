/*
 * Holds four parallel arrays indexed by type number and keeps them in step with a file on disk.
 * load runs first and either decodes the file through readFrom or has build fill the arrays from
 * the types' appearances and write them out, after which the space trees are rebuilt too. readFrom
 * and bytes both walk the arrays through forEachFloat, so reading and writing share one order. The
 * lookups do not load by themselves: before load they find zeros.
 */
#include "shell/TypeDimensionCache.h"

#include <algorithm>
#include <cstring>

#include "core/CrashBox.h"
#include "core/File.h"
#include "core/FlexFile.h"
#include "core/GameState.h"
#include "core/detail/LittleEndian.h"
#include "platform/win/FileIo.h"
#include "platform/win/FileSystem.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "scene/Element.h"
#include "world/Type.h"

namespace {

std::array<float, TypeDimensionCache::typeCount> radii{};
std::array<Vector3, TypeDimensionCache::typeCount> centres{};
std::array<Vector3, TypeDimensionCache::typeCount> vectorsB{};
std::array<Vector3, TypeDimensionCache::typeCount> vectorsC{};

// The floats of the four arrays in file order.
template <typename Visit>
void forEachFloat(Visit visit)
{
    // Radii fill bytes 0 to 31,999; the centres start at 32,000, vectorsB at 128,000 and vectorsC
    // at 224,000. The centre of type 5 is thus at 32,060. Changing this order changes the file
    // format.
    for (float& r : radii)
        visit(r);
    for (auto* array : {&centres, &vectorsB, &vectorsC}) {
        for (Vector3& v : *array) {
            visit(v.x);
            visit(v.y);
            visit(v.z);
        }
    }
}

bool inRange(int type)
{
    return type >= 0 && type < TypeDimensionCache::typeCount;
}

} // namespace

bool TypeDimensionCache::loaded_ = false;

void TypeDimensionCache::readFrom(std::span<const std::uint8_t> bytes)
{
    std::size_t at = 0;
    forEachFloat([&](float& value) {
        // The position stays put once fewer than four bytes remain, so every later float becomes
        // zero as well. Ten bytes fill two floats and the odd two are ignored.
        if (at + 4 > bytes.size()) {
            value = 0.0f;
            return;
        }
        const std::uint32_t bits = detail::loadU32(bytes, at);
        // Copies the bit pattern, so the value comes back exactly as bytes stored it.
        std::memcpy(&value, &bits, 4);
        at += 4;
    });
}

std::vector<std::uint8_t> TypeDimensionCache::bytes()
{
    std::vector<std::uint8_t> out(fileSize);
    std::size_t at = 0;
    forEachFloat([&](float& value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        detail::storeU32(out, at, bits);
        at += 4;
    });
    return out;
}

void TypeDimensionCache::load()
{
    if (loaded_)
        return;
    // Set before the work, so a missing or short file is not tried again until reset.
    loaded_ = true;
    // Only a regular file, and no more of it than the four arrays hold.
    File file;
    // Only a failed open leads to a build; a file that opens but is too short is taken as it is,
    // with zeros for the rest.
    if (!file.open(dataPath("static", "dimension.dat").c_str(), win::GENERIC_READ, win::FILE_SHARE_READ,
                   win::OPEN_EXISTING, win::FILE_ATTRIBUTE_NORMAL)) {
        build();
        rebuildSpaceTrees();
        return;
    }
    std::vector<std::uint8_t> content(std::min<std::size_t>(file.size(), fileSize));
    // Cut to what was really read, so that readFrom zeroes the remainder.
    content.resize(file.read(content.data(), static_cast<std::uint32_t>(content.size()), 0));
    readFrom(content);
}

void TypeDimensionCache::build()
{
    for (int type = 0; type < typeCount; ++type) {
        const Type* record = Type::get(type);
        Element::Header header;
        // The null test must come first, since the appearance number is taken from the record.
        if (record && Element::readHeader(record->defaultAppearance, header)) {
            radii[type] = header.radius;
            centres[type] = header.centre;
            vectorsB[type] = header.vectorB;
            vectorsC[type] = header.vectorC;
        } else {
            // The same answers the lookups give for a number out of range, so callers meet one
            // form of "no dimensions".
            radii[type] = -1.0f;
            centres[type] = vectorsB[type] = vectorsC[type] = Vector3();
        }
    }
    // Through a temporary file: a failed write leaves no half file, and whatever stood in the
    // file's place (a FIFO, say) is replaced rather than written into.
    const std::vector<std::uint8_t> content = bytes();
    // Nothing here waits on the outcome: the arrays stay filled for this run even if the file
    // could not be written.
    win::replaceFileContents(win::resolvePath(dataPath("static", "dimension.dat")),
                             {reinterpret_cast<const char*>(content.data()), content.size()}, -1);
}

void TypeDimensionCache::rebuildSpaceTrees()
{
    if (!enclosedSpaceSystem)
        return;
    const std::string path = win::resolvePath(dataPath("static", "treedat.flx"));
    const std::string fresh = path + ".new";
    // Removes what an interrupted earlier run may have left, so the new archive does not start
    // from old entries.
    win::deleteFile(fresh.c_str());
    constexpr int entries = EnclosedSpaceSystem::treeEntries;
    const win::DWORD readWrite = win::GENERIC_READ | win::GENERIC_WRITE;
    bool written = true;
    {
        // Built beside the archive and put in its place whole; the other maps' entries are kept.
        FlexFile archive(fresh.c_str(), readWrite, entries, 1);
        // Leaving here keeps the existing archive untouched.
        if (!archive.isOpen()) {
            logMessage("Space trees cannot be written to %s.", fresh.c_str());
            return;
        }
        if (win::fileExists(path.c_str())) {
            FlexFile old;
            if (old.open(path.c_str(), win::GENERIC_READ, entries, 1)) {
                // Bounded by both counts, as the old archive may hold fewer entries. Maps 1 to 90
                // are skipped because they are written anew below, and empty entries need no copy.
                for (int map = 0; map < std::min(entries, old.getEntryCount()); ++map) {
                    if ((map < firstTreeMap || map > lastTreeMap) && old.entrySize(map) > 0)
                        old.copyEntryTo(map, &archive, map);
                }
                old.close();
            }
        }
        // Each map is built in the system and then written from it; the first failed write ends
        // the loop.
        for (int map = firstTreeMap; map <= lastTreeMap && written; ++map) {
            enclosedSpaceSystem->buildTreeForMap(map);
            written = enclosedSpaceSystem->writeTreeForMap(archive, map);
        }
        archive.close();
    }
    // The replacement is not even tried after a failed map, so the old archive keeps its place and
    // only the new file is deleted. Both archives are closed by now.
    if (!written || !win::replaceFile(fresh.c_str(), path.c_str())) {
        logMessage("Space trees cannot be written to %s.", path.c_str());
        win::deleteFile(fresh.c_str());
    }
    // Reached after success and failure alike; map 0 lies outside the rebuilt range.
    enclosedSpaceSystem->loadTreeForMap(0);
}

float TypeDimensionCache::radius(int type)
{
    return inRange(type) ? radii[type] : -1.0f;
}

Vector3 TypeDimensionCache::centre(int type)
{
    return inRange(type) ? centres[type] : Vector3();
}

Vector3 TypeDimensionCache::vectorB(int type)
{
    return inRange(type) ? vectorsB[type] : Vector3();
}

Vector3 TypeDimensionCache::vectorC(int type)
{
    return inRange(type) ? vectorsC[type] : Vector3();
}

void TypeDimensionCache::reset()
{
    // The arrays are zeroed too, so lookups before the next load do not answer with old values.
    loaded_ = false;
    radii.fill(0.0f);
    centres.fill(Vector3());
    vectorsB.fill(Vector3());
    vectorsC.fill(Vector3());
}
