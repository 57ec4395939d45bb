#pragma once
// The appearance archive sappear.flx: the stored models of appearances 0 to 7999. For now it
// opens no archive and knows no appearance.

#include <string>

class AppearanceArchive {
public:
    // path: the archive file.
    explicit AppearanceArchive(std::string path);
    ~AppearanceArchive();
    AppearanceArchive(const AppearanceArchive&) = delete;
    AppearanceArchive& operator=(const AppearanceArchive&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Published by the constructor; null while none exists.
extern AppearanceArchive* appearanceArchive;
