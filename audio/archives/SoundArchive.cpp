/*
 * Opens and closes one archive file and gives the derived archives checked reads; usableSize is
 * the gate that readStart passes before touching the file.
 */
#include "audio/archives/SoundArchive.h"

#include "core/FileProblems.h"
#include "platform/win/FileIo.h"

bool SoundArchive::open(const std::string& path, bool writable)
{
    close();
    const win::DWORD access = writable ? win::GENERIC_READ | win::GENERIC_WRITE : win::GENERIC_READ;
    open_ = file_.open(path.c_str(), access, -1, 1);
    // An empty path fails without a report.
    if (!open_ && !path.empty())
        FileProblems::report(path, FileProblems::describe(path, file_.refusal()));
    return open_;
}

void SoundArchive::close()
{
    if (open_)
        file_.close();
    open_ = false;
}

std::int32_t SoundArchive::usableSize(int entry, std::int32_t minimum) const
{
    if (!open_)
        return -1;
    const FlexEntry info = file_.getEntry(entry);
    // The test against 0 refuses empty entries even for a minimum of 0.
    return info.size > 0 && info.size >= minimum ? info.size : -1;
}

bool SoundArchive::readStart(int entry, std::uint8_t* out, std::int32_t n)
{
    return usableSize(entry, n) >= 0 && file_.readEntry(entry, out, n, 0) == n;
}
