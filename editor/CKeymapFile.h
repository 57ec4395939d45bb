#pragma once
// A key-map file: "keys = command" lines found by their command, sections by slot 0
// "[MOVEMENT COMMANDS]" to 18 "[COMMENTS]".

#include "editor/CIniFile.h"

class CKeymapFile : public CIniFile {
public:
    CKeymapFile();

    // Loads the file and brings its lines into the canonical form in memory; the disk is not touched.
    bool LoadNormalized(const std::string& path);

protected:
    const std::vector<std::string_view>& SectionHeaders() const override;
};
