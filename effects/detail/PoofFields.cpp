/*
 * Record bytes pass through one buffer: put and take in the header serve fields that fit, while
 * makeRoom and takeSlow step in at its edges. Writing advances end_ only; reading advances cursor_
 * towards end_. The first failure clears ok_, and later transfers then do nothing.
 */
#include "effects/detail/PoofFields.h"

#include "core/SaveFields.h"
#include "core/SaveStream.h"

#include <algorithm>
#include <array>

namespace pooffields {

constexpr std::size_t FlushBytes = 64 * 1024;

} // namespace pooffields

PoofFields::PoofFields(std::FILE* file) : file_(file), buffer_(pooffields::FlushBytes) {}

PoofFields::PoofFields(Measuring) : file_(nullptr), measuring_(true), buffer_(pooffields::FlushBytes) {}

bool PoofFields::ok() const
{
    return ok_ && !SaveStream::error;
}

bool PoofFields::flush()
{
    if (ok_ && !measuring_ && end_ > 0)
        ok_ = savefields::writeBytes(file_, buffer_.data(), end_);
    end_ = 0;
    cursor_ = 0;
    return ok();
}

bool PoofFields::fill(std::size_t count)
{
    // Unread bytes stay in front of the new ones.
    const std::size_t kept = end_ - cursor_;
    // The two ranges can overlap, which memmove allows and memcpy does not.
    std::memmove(buffer_.data(), buffer_.data() + cursor_, kept);
    cursor_ = 0;
    end_ = kept;
    if (!ok_ || count == 0)
        return ok_;
    if (kept + count > buffer_.size())
        buffer_.resize(kept + count);
    if (measuring_ || !savefields::readBytes(file_, buffer_.data() + kept, count))
        ok_ = false;
    else
        end_ += count;
    return ok_;
}

void PoofFields::makeRoom(std::size_t count)
{
    // A writer empties the buffer first, so it grows only for a single field larger than the whole
    // buffer. A measuring object has nowhere to send its bytes and doubles instead, from 64 KiB to
    // 128 KiB.
    if (!measuring_)
        flush();
    if (end_ + count > buffer_.size())
        buffer_.resize(std::max(2 * buffer_.size(), end_ + count));
}

bool PoofFields::takeSlow(std::uint8_t* bytes, std::size_t count)
{
    if (!ok_)
        return false;
    // A field may straddle the end of the buffer: with 1 byte left of a 4-byte word, that byte is
    // copied and the other 3 come from the file.
    const std::size_t have = std::min(count, end_ - cursor_);
    std::memcpy(bytes, buffer_.data() + cursor_, have);
    cursor_ += have;
    if (have < count && (measuring_ || !savefields::readBytes(file_, bytes + have, count - have)))
        ok_ = false;
    return ok_;
}

void PoofFields::handle(ItemHandle& h, bool write)
{
    std::uint32_t row = h.save();
    u32(row, write);
    if (!write && ok_)
        h.load(row);
}

void PoofFields::material(Material& m, bool write)
{
    std::array<std::uint8_t, Material::StoredSize> bytes{};
    if (write) {
        m.write(bytes);
        put(bytes.data(), bytes.size());
    } else if (take(bytes.data(), bytes.size()) && !m.read(bytes)) {
        ok_ = false;
    }
}
