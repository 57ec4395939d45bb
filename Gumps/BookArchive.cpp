#include "Gumps/BookArchive.h"

#include "core/FlexFile.h"
#include "platform/win/FileSystem.h"

namespace {

std::unique_ptr<FlexFile> openArchive;

} // namespace

bool BookArchive::open(const std::string& path)
{
    close();
    if (!win::fileExists(path.c_str()))
        return false;
    auto archive = std::make_unique<FlexFile>(path.c_str(), win::GENERIC_READ, 0, 1);
    if (!archive->isOpen())
        return false;
    openArchive = std::move(archive);
    return true;
}

void BookArchive::close()
{
    openArchive.reset();
}

FlexFile* BookArchive::archive()
{
    return openArchive.get();
}
