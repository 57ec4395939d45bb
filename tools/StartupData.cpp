#include "tools/StartupData.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/FlexFile.h"
#include "world/Type.h"
#include "world/TypeDataWriter.h"

namespace {

std::vector<Type> npcBodyTypes()
{
    std::vector<Type> types(static_cast<std::size_t>(Type::npcTypeCount));
    for (std::size_t n = 0; n < types.size(); ++n)
        types[n].baseType = static_cast<std::uint16_t>(n);
    return types;
}

} // namespace

bool StartupData::writeEmptyArchive(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove(path, error);
    FlexFile archive(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, 0, 1);
    return archive.isOpen();
}

bool StartupData::write(const std::string& gameFolder, std::string& failedPath)
{
    for (const char* sub : {"sound", "static"}) {
        std::error_code error;
        const std::string folder = gameFolder + "/" + sub;
        std::filesystem::create_directories(folder, error);
        if (error || !std::filesystem::is_directory(folder, error)) {
            failedPath = folder;
            return false;
        }
    }
    const std::string speech = gameFolder + "/sound/speech.flx";
    const std::string music = gameFolder + "/sound/music.flx";
    const std::string types = gameFolder + "/static/types.dat";
    const std::string typeNames = gameFolder + "/static/typename.flx";
    const std::vector<Type> records = npcBodyTypes();
    const std::vector<std::vector<std::uint8_t>> noNames(records.size());

    if (!writeEmptyArchive(speech))
        failedPath = speech;
    else if (!writeEmptyArchive(music))
        failedPath = music;
    else if (!TypeDataWriter::writeTypes(types, records))
        failedPath = types;
    else if (!TypeDataWriter::writeTypeNames(typeNames, noNames))
        failedPath = typeNames;
    else
        return true;
    return false;
}
