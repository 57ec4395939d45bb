#pragma once
// The settings file options.ini: "key=value" lines, sections by slot 0 "[Video]" to 14 "[Interface]".

#include "editor/CIniFile.h"

class COptionsFile : public CIniFile {
public:
    enum Slot { Video = 0, System = 2, Conversation = 4, Game = 6, Lighting = 8, Sound = 10, Performance = 12, Interface = 14 };

    COptionsFile();

protected:
    const std::vector<std::string_view>& SectionHeaders() const override;
};
