/*
 * Builds a mesh's working arrays from a stored record and animates its materials. Either init
 * function sets the record and then calls buildArrays, which empties everything when the record is
 * unusable. After that, stepMaterialFrames moves each material's frame by the time since its last
 * tick, while setMaterialFrame forces a frame and setAlpha rescales opacity. Meshes can also be
 * chained as levels, each owning the next.
 */
#include "scene/Mesh.h"

#include <algorithm>

#include "core/Random.h"
#include "scene/DrawClock.h"
#include "scene/MeshBuffer.h"

Mesh::Mesh() = default;

Mesh::~Mesh()
{
    // The buffer is deleted only under OwnsRecord; otherwise it belongs to the caller.
    if (flags & OwnsRecord)
        delete buffer_;
}

bool Mesh::initFromArchive(int slot, std::span<const std::uint8_t> entry, std::uint32_t offset)
{
    ref_.setSlot(slot, offset);
    // The offset is tested first because subspan beyond the end is undefined; an offset equal to
    // the size passes an empty span to the parser.
    hasRecord_ = offset <= entry.size() && MeshRecord::parse(entry.subspan(offset), record_);
    buildArrays();
    return hasRecord_;
}

bool Mesh::initFromBuffer(MeshBuffer* buffer, bool own)
{
    // Passing the buffer already held must not delete it, since it is used again just below.
    if ((flags & OwnsRecord) && buffer_ != buffer)
        delete buffer_;
    buffer_ = buffer;
    // A plain assignment drops all other flags; a null buffer is never marked as owned.
    flags = own && buffer ? OwnsRecord : 0;
    hasRecord_ = false;
    if (buffer) {
        record_ = buffer->view();
        hasRecord_ = record_.valid();
    }
    buildArrays();
    return hasRecord_;
}

void Mesh::buildArrays()
{
    triangles_.clear();
    attachTriangles_.clear();
    vertices_.clear();
    attachVertices_.clear();
    materials_.clear();
    // Only the ownership bit survives a rebuild; losing it would leak the buffer, and the
    // animation bits belong to the previous record.
    flags &= OwnsRecord;
    if (!hasRecord_)
        return;
    const MeshRecord& r = record_;
    triangles_.resize(r.triangleCount);
    for (int i = 0; i < r.triangleCount; ++i) {
        triangles_[i].source = i;
        for (int c = 0; c < 3; ++c)
            triangles_[i].corners[c].vertex = r.cornerIndex(i, c);
    }
    attachTriangles_.resize(r.attachTriangleCount);
    for (int i = 0; i < r.attachTriangleCount; ++i) {
        attachTriangles_[i].source = i;
        // Attach corners lie CornerSize bytes apart, and the vertex index is the first 32-bit
        // integer of each.
        for (int c = 0; c < 3; ++c)
            attachTriangles_[i].corners[c].vertex = static_cast<std::int32_t>(MeshBuffer::field<std::int32_t>(r.attachTriangle(i), c * MeshBuffer::CornerSize));
    }
    vertices_.resize(r.positionCount);
    attachVertices_.resize(r.attachPositionCount);
    materials_.resize(r.materialCount);
    for (int m = 0; m < r.materialCount; ++m)
        materials_[m].read(std::span<const std::uint8_t>(r.materials + static_cast<std::size_t>(m) * Material::StoredSize,
                                                         Material::StoredSize));
    // Without this flag both stepMaterialFrames and setMaterialFrame return at once.
    if (r.flags & RecordAnimated)
        flags |= AnimatedMaterials;
}

// Searches the materials' half-open triangle ranges: first 10 with count 5 covers 10 to 14. Null
// when no range holds the triangle.
const Material* Mesh::materialOf(int triangle) const
{
    for (const Material& m : materials_)
        if (triangle >= m.firstTriangle && triangle < m.firstTriangle + m.triangleCount)
            return &m;
    return nullptr;
}

// Walks to the end of the chain and hands ownership to the last mesh; previous_ is only a back
// pointer. A mesh that already has a predecessor is refused.
void Mesh::appendLevel(std::unique_ptr<Mesh> mesh)
{
    if (!mesh || mesh->previous_ || mesh.get() == this)
        return;
    Mesh* last = this;
    while (last->next_)
        last = last->next_.get();
    mesh->previous_ = last;
    last->next_ = std::move(mesh);
}

void Mesh::stepMaterialFrames()
{
    stepMaterialFrames(DrawClock::now());
}

void Mesh::stepMaterialFrames(std::uint32_t now)
{
    if (!(flags & AnimatedMaterials))
        return;
    for (Material& m : materials_) {
        // Tick 0 marks an animation that has not started: this call only sets the first frame and
        // starts the clock.
        if (m.lastFrameTick == 0) {
            m.lastFrameTick = now;
            m.frame = m.firstFrame;
            if (m.animationMode == Material::Speech || m.animationMode == Material::Script)
                m.animationState = 0;
            continue;
        }
        const std::uint32_t elapsed = now - m.lastFrameTick;
        // The 64-bit product cannot overflow for long gaps. At 10 frames per second, 250 ms gives
        // 2 steps.
        const int steps = static_cast<int>(static_cast<std::uint64_t>(elapsed) * m.framesPerSecond / 1000);
        // The tick is left alone here, so short frames add up until a whole step is due. Speech
        // works from elapsed time and goes on regardless.
        if (steps == 0 && m.animationMode != Material::Speech)
            continue;
        if (m.firstFrame >= m.lastFrame)
            continue;
        const int first = m.firstFrame;
        const int last = m.lastFrame;
        const int count = last - first + 1;
        int current = m.frame;
        bool advanceTick = true;
        switch (m.animationMode) {
        case Material::Once:
            // Landing exactly on the last frame does not set OnceFinished yet; the next step does,
            // while overshooting sets it at once.
            if (current < last) {
                current += steps;
                if (current > last) {
                    current = last;
                    flags |= OnceFinished;
                }
            } else {
                flags |= OnceFinished;
            }
            break;
        case Material::Loop:
            // Wraps within the range: for frames 2 to 5, current 4 and 3 steps give 2 + 5 % 4 = 3.
            current = first + (steps + current - first) % count;
            break;
        case Material::PingPong:
            // Bit 1 of the state means running backwards. Overshooting stops at the end frame and
            // turns round; starting from an end moves a single frame, whatever the step count.
            if (!(m.animationState & 1)) {
                if (current >= last) {
                    m.animationState |= 1;
                    current = last - 1;
                } else {
                    current += steps;
                    if (current > last) {
                        current = last;
                        m.animationState |= 1;
                    }
                }
            } else if (current <= first) {
                m.animationState &= ~1;
                current = first + 1;
            } else if (current - steps < first) {
                current = first;
                m.animationState &= ~1;
            } else {
                current -= steps;
            }
            break;
        case Material::Random:
            current = first + (random15() * count) / 32768;
            break;
        case Material::Speech: {
            // Capped so that 2 * e below still fits an int.
            const int e = static_cast<int>(std::min<std::uint32_t>(elapsed, 0x3FFFFFFF));
            const bool talking = m.animationState & 2;
            // The tick moves only when the frame changes, so elapsed measures how long the current
            // frame has been shown.
            advanceTick = false;
            if (current == last) {
                // The chance of leaving the last frame grows with time: about half at 120 ms,
                // three quarters at 240 ms. While talking (bit 2) it ends once 99 ms have passed.
                if ((e > 119 && randomBelow(2 * e) > 119) || (talking && e > 99)) {
                    current = first;
                    // When not talking, one time in four bit 1 is set, which brings the last frame
                    // back soon after; the second return clears the bit.
                    if (!(m.animationState & 3)) {
                        if (randomBelow(100) <= 24)
                            m.animationState |= 1;
                    } else {
                        m.animationState &= ~1;
                    }
                    advanceTick = true;
                }
            } else if (m.animationState & 1) {
                if (e > 119 && randomBelow(2 * e) > 119) {
                    current = last;
                    advanceTick = true;
                }
            } else if (talking && last >= 2 && e >= 51) {
                advanceTick = true;
                // Bit 4 is the direction while talking: frames climb to last - 1 at most, with a
                // one in ten chance of turning back early at each step.
                if (!(m.animationState & 4)) {
                    current += 1;
                    if (current >= last) {
                        current = last - 1;
                        m.animationState |= 4;
                    } else if (randomBelow(100) <= 9) {
                        m.animationState |= 4;
                    }
                } else if (current == 0) {
                    m.animationState &= ~4;
                    if (randomBelow(100) <= 14)
                        current = last;
                } else {
                    current -= 1;
                }
            } else if (e > 1999 && randomBelow(e) > 1999) {
                current = last;
                advanceTick = true;
            }
            break;
        }
        case Material::Script:
            // Bit 1 means running and bit 2 backwards. A stopped script still moves its tick, so
            // idle time does not become steps when it starts.
            if (!(m.animationState & 1))
                break;
            if (!(m.animationState & 2)) {
                if (current >= last)
                    m.animationState &= ~1;
                else
                    current = std::min(current + steps, last);
            } else if (current <= first) {
                m.animationState &= ~1;
            } else {
                current = std::max(current - steps, first);
            }
            break;
        default:
            break;
        }
        m.frame = static_cast<std::uint8_t>(std::clamp(current, 0, 255));
        if (advanceTick)
            m.lastFrameTick = now;
    }
}

void Mesh::setMaterialFrame(int bitmapId, int frame)
{
    if (!(flags & AnimatedMaterials))
        return;
    for (Material& m : materials_) {
        // A negative bitmapId matches every material; those whose range ends before the frame are
        // left as they are.
        if ((m.flags & Material::NoColourKey) || (bitmapId >= 0 && m.bitmapId != bitmapId) || m.lastFrame < frame)
            continue;
        m.frame = static_cast<std::uint8_t>(std::clamp(frame, 0, 255));
        // Starts the clock; with tick 0 the next stepMaterialFrames would reset the material to
        // its first frame.
        if (m.lastFrameTick == 0) {
            m.lastFrameTick = DrawClock::now();
            if (m.animationMode == Material::Speech || m.animationMode == Material::Script)
                m.animationState = 0;
        }
    }
}

void Mesh::setAlpha(int alpha)
{
    // Scales from baseAlpha, so repeated calls do not compound: alpha 128 on a base of 200 gives
    // 100. The argument is meant to be 0 to 255.
    for (Material& m : materials_)
        m.alpha = static_cast<std::uint8_t>(static_cast<float>(alpha) / 255.0f * static_cast<float>(m.baseAlpha));
}
