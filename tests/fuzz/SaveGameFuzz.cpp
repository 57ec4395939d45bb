// The save-game slot reader over arbitrary bytes: the header with its texts and thumbnail, then the
// member list. Whatever it accepts must lie within the file, in order, with the end mark read.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/SaveGameFile.h"
#include "shell/SaveGameManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    SaveGameHeader header;
    if (SaveGameFile::readHeader(file, header) == SaveGameFile::HeaderResult::Read) {
        if (header.processesOffset < 0 || std::size_t(header.processesOffset) > size ||
            header.thumbnail.size() > SaveGameFile::MaxThumbnailLength)
            std::abort();
        std::vector<SaveGameFile::Member> members;
        std::string why;
        if (SaveGameFile::readMembers(file, header.processesOffset, members, why)) {
            int previousMap = -1;
            for (const SaveGameFile::Member& member : members) {
                if (member.offset < 0 || std::size_t(member.offset) + member.length > size)
                    std::abort();
                if (member.map >= 0) {
                    if (member.map <= previousMap || member.map > 255)
                        std::abort();
                    previousMap = member.map;
                }
            }
        } else if (why.empty()) {
            std::abort();
        }
    }
    std::fclose(file);
    return 0;
}
