/*
 * Loads stand-alone sample files through a temporary mapping. sampleFileFactory picks a loader by
 * name, and its load maps the file, checks the layout and format, copies the sample bytes into
 * data_ and unmaps. The header and data therefore outlive the mapping, while pointers from view do
 * not.
 */
#include "audio/archives/SampleFile.h"

#include "core/MappedFile.h"
#include "core/detail/LittleEndian.h"
#include "platform/win/FileIo.h"
#include "platform/win/MessageBox.h"
#include "platform/win/System.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Stands in a header field for a value that is not accepted.
constexpr std::uint32_t Invalid = 0xFFFFFFFFu;

// Reads the last error code, so it has to run before another system call can replace that code.
std::string lastErrorText()
{
    switch (win::getLastError()) {
    case win::ERROR_FILE_NOT_FOUND:
        return "The system cannot find the file specified.";
    case win::ERROR_PATH_NOT_FOUND:
        return "The system cannot find the path specified.";
    case win::ERROR_ACCESS_DENIED:
        return "Access is denied.";
    default:
        return "The file could not be read.";
    }
}

} // namespace

SampleFile::SampleFile(const char* fileName) : name_(fileName ? fileName : "") {}

SampleFile::~SampleFile()
{
    unmap();
}

bool SampleFile::map()
{
    // A repeated map first drops the earlier mapping and its size.
    unmap();
    auto file = std::make_unique<MappedFile>();
    if (!file->open(name_.c_str(), win::GENERIC_READ, 0, win::OPEN_EXISTING, 0)) {
        win::messageBox(nullptr, lastErrorText().c_str(), "Error Opening File", win::MB_ICONINFORMATION);
        return false;
    }
    if (!file->data()) {
        win::messageBox(nullptr, lastErrorText().c_str(), "Error Mapping File", win::MB_ICONINFORMATION);
        return false;
    }
    // Set only once opening and mapping have both worked, so after a failure view is null and the
    // size is 0.
    size_ = file->size();
    mapping_ = std::move(file);
    return true;
}

void SampleFile::unmap()
{
    if (mapping_)
        mapping_->close();
    mapping_.reset();
    size_ = 0;
}

const std::uint8_t* SampleFile::view() const
{
    return mapping_ ? mapping_->data() : nullptr;
}

bool WavSampleFile::load()
{
    if (!map())
        return false;
    const std::uint8_t* bytes = view();
    const std::uint32_t size = fileSize();
    const std::span<const std::uint8_t> in(bytes, size);
    // The size test comes first, so the comparisons never look past a file shorter than 12 bytes.
    bool ok = size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0;
    bool haveFormat = false;
    bool haveData = false;
    if (ok) {
        // The stored RIFF length leaves out its own 8-byte tag and length: 36 gives an end at 44.
        // The sum is 64-bit so that a huge length cannot wrap, and it is capped at the file size.
        const std::uint64_t riffEnd = std::min<std::uint64_t>(std::uint64_t{detail::loadU32(in, 4)} + 8, size);
        std::uint64_t at = 12;
        // Each pass needs a full 8-byte chunk header below the end, and moves on by at least 8, so
        // the walk finishes.
        while (ok && at + 8 <= riffEnd) {
            const std::uint32_t chunkSize = detail::loadU32(in, at + 4);
            const std::uint64_t body = at + 8;
            const bool read = std::memcmp(bytes + at, "fmt ", 4) == 0 || std::memcmp(bytes + at, "data", 4) == 0;
            // A chunk that is only walked past may claim more than the file holds; the walk then ends.
            if (read && body + chunkSize > size) {
                ok = false;
                break;
            }
            if (std::memcmp(bytes + at, "fmt ", 4) == 0) {
                // 14 bytes reach past the channel count and the rate. The bit depth needs 16, so a
                // chunk of 14 or 15 bytes gets Invalid there and is refused below.
                if (chunkSize < 14) {
                    ok = false;
                    break;
                }
                const std::uint32_t channels = detail::loadU16(in, body + 2);
                const std::uint32_t rate = detail::loadU32(in, body + 4);
                const std::uint32_t bits = chunkSize >= 16 ? detail::loadU16(in, body + 14) : Invalid;
                // 44100 and 11025 are recorded as found, yet only 22050 passes the check below.
                header_.sampleRate = rate == 44100 || rate == 22050 || rate == 11025 ? rate : Invalid;
                header_.bitsPerSample = bits == 16 || bits == 8 ? bits : Invalid;
                header_.channels = channels == 1 || channels == 2 ? channels : Invalid;
                header_.encoding = SampleHeader::Pcm;
                haveFormat = true;
                if (header_.sampleRate != 22050 || header_.bitsPerSample != 16 || header_.channels == Invalid)
                    ok = false;
            } else if (std::memcmp(bytes + at, "data", 4) == 0) {
                header_.dataLength = chunkSize;
                // A copy, since the mapping goes before load returns. If there are several data
                // chunks, the last one read stays.
                data_.assign(bytes + body, bytes + body + chunkSize);
                haveData = true;
            }
            // Chunks start at even distances, so an odd length is followed by a pad byte: a body
            // at 20 with length 5 puts the next chunk at 26.
            at = body + chunkSize + (chunkSize & 1u);
        }
    }
    unmap();
    // The two flags let the chunks come in either order but require both. A false result can leave
    // header_ or data_ filled.
    return ok && haveFormat && haveData;
}

bool UxaSampleFile::load()
{
    if (!map())
        return false;
    const std::uint8_t* bytes = view();
    const std::uint32_t size = fileSize();
    bool ok = size >= SampleHeader::Size;
    if (ok) {
        header_ = SampleHeader::parse(bytes);
        // The subtraction cannot wrap because the size was checked above. A file of 1060 bytes
        // allows a data length of up to 1000.
        ok = header_.sampleRate == 22050 && header_.bitsPerSample == 16 && header_.channels != Invalid
             && header_.dataLength <= size - SampleHeader::Size;
        if (ok)
            data_.assign(bytes + SampleHeader::Size, bytes + SampleHeader::Size + header_.dataLength);
    }
    unmap();
    return ok;
}

std::unique_ptr<SampleFile> sampleFileFactory(const char* fileName)
{
    if (!fileName)
        return nullptr;
    std::string lower(fileName);
    // Taking unsigned char keeps bytes above 127 within the range tolower accepts.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // The text may stand anywhere in the name and the first match wins, so "a.wav.uxa" gets the
    // WAV loader.
    if (lower.find(".wav") != std::string::npos)
        return std::make_unique<WavSampleFile>(fileName);
    if (lower.find(".uxa") != std::string::npos)
        return std::make_unique<UxaSampleFile>(fileName);
    if (lower.find(".umt") != std::string::npos)
        return std::make_unique<UmtSampleFile>(fileName);
    return nullptr;
}
