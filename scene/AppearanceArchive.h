#pragma once
// The appearance archive sappear.flx: entry n holds the appearance record of appearance id n
// (0 to 7999). While it exists it is loader A's mesh source (whole entries into the mesh cache),
// loader B builds elements from those entries, and element headers are read from it. Every read
// is made under appearanceArchiveLock.

#include "core/FlexFile.h"
#include "core/MeshSource.h"
#include "scene/Element.h"

#include <string>

class AppearanceArchive : public MeshSource {
public:
    static constexpr int IdCount = 8000;

    // path: the archive file, opened for reading; isOpen() tells whether it opened. Only an archive
    // that opened is published; one that did not is reported (FileProblems).
    explicit AppearanceArchive(std::string path);
    ~AppearanceArchive() override;
    AppearanceArchive(const AppearanceArchive&) = delete;
    AppearanceArchive& operator=(const AppearanceArchive&) = delete;

    const std::string& path() const { return path_; }
    bool isOpen() const { return open_; }

    // True when the archive has an entry of a size other than -1 for the id (0..7999).
    bool hasAppearance(int id);
    // The header of appearance id; false for an id outside 0..7999 or a missing or short entry.
    bool readElementHeader(int id, Element::Header& header);

    std::int32_t entrySize(int meshId) override;
    std::int32_t loadSize(int meshId) override;
    bool readMesh(int meshId, void* destination, std::int32_t size) override;

private:
    std::string path_;
    FlexFile file_;
    bool open_ = false;
};

// Published by the constructor when the archive opened; null while none exists.
extern AppearanceArchive* appearanceArchive;
