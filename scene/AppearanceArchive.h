#pragma once
// The appearance archive sappear.flx: the stored models of appearances 0 to 7999. For now it
// opens no archive and knows no appearance. It is loader A's mesh source while it exists.

#include "core/MeshSource.h"

#include <string>

class AppearanceArchive : public MeshSource {
public:
    // path: the archive file.
    explicit AppearanceArchive(std::string path);
    ~AppearanceArchive() override;
    AppearanceArchive(const AppearanceArchive&) = delete;
    AppearanceArchive& operator=(const AppearanceArchive&) = delete;

    const std::string& path() const { return path_; }

    std::int32_t entrySize(int meshId) override;
    std::int32_t loadSize(int meshId) override;
    bool readMesh(int meshId, void* destination, std::int32_t size) override;

private:
    std::string path_;
};

// Published by the constructor; null while none exists.
extern AppearanceArchive* appearanceArchive;
