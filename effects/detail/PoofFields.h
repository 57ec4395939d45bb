#pragma once
// The fields of the particle system's save record, little-endian, gathered in memory so that a
// record of thousands of particles costs a few file transfers rather than one per field.
//
// A writer keeps its bytes until flush (or until 64 KiB are gathered) and then hands them to the
// save stream in one write. A reader takes the bytes fill asked for, in one read, and answers
// fields from them; a field beyond them is read from the file directly. Every transfer takes a
// write flag so one function both saves and loads a record. After a failure every later field
// does nothing, and a field that is not read keeps its value.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "core/detail/LittleEndian.h"
#include "effects/PoofCurve.h"
#include "render/Material.h"
#include "world/ItemHandle.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

class PoofFields {
public:
    // Transfers with file, or with the save stream's current file when it is null.
    explicit PoofFields(std::FILE* file);
    // Only gathers, never transfers: size() then measures a record.
    struct Measuring {};
    explicit PoofFields(Measuring);
    PoofFields(const PoofFields&) = delete;
    PoofFields& operator=(const PoofFields&) = delete;

    bool ok() const;
    void fail() { ok_ = false; }

    // Writing: the bytes gathered and not yet flushed.
    std::size_t size() const { return end_; }
    // Writing: hands the gathered bytes to the file; answers ok().
    bool flush();
    // Reading: reads the next count bytes of the file at once; false when it could not.
    bool fill(std::size_t count);

    void u32(std::uint32_t& v, bool write)
    {
        std::uint8_t bytes[4];
        if (write) {
            detail::storeU32(bytes, v);
            put(bytes, sizeof bytes);
        } else if (take(bytes, sizeof bytes)) {
            v = detail::loadU32(bytes);
        }
    }
    void i32(std::int32_t& v, bool write)
    {
        auto word = static_cast<std::uint32_t>(v);
        u32(word, write);
        v = static_cast<std::int32_t>(word);
    }
    void f32(float& v, bool write)
    {
        auto word = std::bit_cast<std::uint32_t>(v);
        u32(word, write);
        v = std::bit_cast<float>(word);
    }
    void u16(std::uint16_t& v, bool write)
    {
        std::uint8_t bytes[2];
        if (write) {
            detail::storeU16(bytes, v);
            put(bytes, sizeof bytes);
        } else if (take(bytes, sizeof bytes)) {
            v = detail::loadU16(bytes);
        }
    }
    void u8(std::uint8_t& v, bool write)
    {
        if (write)
            put(&v, 1);
        else
            take(&v, 1);
    }
    void vec(Vector3& v, bool write)
    {
        f32(v.x, write);
        f32(v.y, write);
        f32(v.z, write);
    }
    // w, x, y, z.
    void quat(Quaternion& q, bool write)
    {
        f32(q.w, write);
        f32(q.x, write);
        f32(q.y, write);
        f32(q.z, write);
    }
    void rgb(PoofRgb& c, bool write)
    {
        u8(c.r, write);
        u8(c.g, write);
        u8(c.b, write);
    }
    // The handle's saved row; a loaded row takes a reference on the item.
    void handle(ItemHandle& h, bool write);
    void material(Material& m, bool write);

private:
    void put(const std::uint8_t* bytes, std::size_t count)
    {
        if (end_ + count > buffer_.size())
            makeRoom(count);
        if (!ok_)
            return;
        std::memcpy(buffer_.data() + end_, bytes, count);
        end_ += count;
    }
    // False (and a failure) when the bytes are not there.
    bool take(std::uint8_t* bytes, std::size_t count)
    {
        if (!ok_ || cursor_ + count > end_)
            return takeSlow(bytes, count);
        std::memcpy(bytes, buffer_.data() + cursor_, count);
        cursor_ += count;
        return true;
    }
    void makeRoom(std::size_t count);
    bool takeSlow(std::uint8_t* bytes, std::size_t count);

    std::FILE* file_;
    bool measuring_ = false;
    bool ok_ = true;
    std::vector<std::uint8_t> buffer_;
    std::size_t end_ = 0;    // the bytes of buffer_ in use
    std::size_t cursor_ = 0; // reading: the next byte of buffer_
};
