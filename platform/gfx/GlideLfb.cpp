/*
 * Gives the CPU access to the board's colour buffers, which live in OpenGL textures with the
 * bottom row first, while callers see the top row first. A lock converts a whole buffer to 5-6-5
 * pixels in a copy kept on the shared board and hands out a pointer to it; the matching unlock
 * converts the copy back and uploads it unless the lock was read only. One lock can be held at a
 * time. Region reads convert straight into the caller's memory, and the read of the shown frame
 * keeps 8 bits per channel.
 */
#include "platform/gfx/Glide.h"

#include "platform/gfx/detail/GlideBoard.h"

namespace gfx::glide {

namespace sim {

// Built on the first call, so its use does not depend on the order in which static objects are
// initialised.
Board& board()
{
    static Board b;
    return b;
}

// Texture name 0 means there is no such buffer: the board is closed or the code is neither front
// nor back. The auxiliary buffer therefore cannot be locked or read.
GLuint colourBuffer(const Board& b, int buffer)
{
    if (!b.open)
        return 0;
    if (buffer == kBufferFront)
        return b.colour[b.front];
    if (buffer == kBufferBack)
        return b.colour[1 - b.front];
    return 0;
}

} // namespace sim

using namespace sim;

namespace {

// 5-6-5 pixels of a region, screen row y first (top-down).
bool readRegion(Board& b, int buffer, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                std::uint32_t stride, std::uint8_t* destination)
{
    const GLuint texture = colourBuffer(b, buffer);
    // This comes before the checks, so a refused read flushes too.
    flushPending(b);
    // The sums are made in 64 bits so that they cannot wrap: x = 0xFFFFFFFF with w = 2 would
    // otherwise give 1 and pass.
    if (!texture || !destination || x + std::uint64_t(w) > std::uint32_t(b.width) ||
        y + std::uint64_t(h) > std::uint32_t(b.height) || stride < 2 * w)
        return false;
    if (w == 0 || h == 0)
        return true;
    const detail::DriverScope driver;
    b.core->makeCurrent();
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, b.core->readFramebuffer());
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    // OpenGL counts rows from the bottom: in a buffer 480 high, y = 10 and h = 20 start at row
    // 450.
    glReadPixels(GLint(x), GLint(std::uint32_t(b.height) - y - h), GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    for (std::uint32_t row = 0; row < h; ++row) {
        const std::uint8_t* src = &rgba[std::size_t(h - 1 - row) * w * 4];
        std::uint8_t* dst = destination + std::size_t(row) * stride;
        for (std::uint32_t i = 0; i < w; ++i) {
            // Red 255, green 128, blue 8 become 31, 32 and 1, packed as 0xFC01 and stored low byte
            // first.
            const std::uint16_t p = std::uint16_t((src[4 * i] >> 3) << 11 | (src[4 * i + 1] >> 2) << 5 | src[4 * i + 2] >> 3);
            dst[2 * i] = std::uint8_t(p & 0xFF);
            dst[2 * i + 1] = std::uint8_t(p >> 8);
        }
    }
    return true;
}


} // namespace

// The requested origin is ignored and 0 is reported. The pointer handed out lasts until the
// unlock, which empties the copy.
int grLfbLock(int, int buffer, int writeMode, int, int, GrLfbInfo* info)
{
    Board& b = board();
    if (!info || b.lockedBuffer >= 0 || !colourBuffer(b, buffer))
        return 0;
    b.lockCopy.assign(std::size_t(b.width) * b.height, 0);
    if (!readRegion(b, buffer, 0, 0, std::uint32_t(b.width), std::uint32_t(b.height), std::uint32_t(b.width) * 2,
                    reinterpret_cast<std::uint8_t*>(b.lockCopy.data())))
        return 0;
    // Set after the read has succeeded, so a failed lock leaves the board unlocked.
    b.lockedBuffer = buffer;
    b.lockedForWrite = writeMode != kLfbReadOnly;
    info->lfbPtr = b.lockCopy.data();
    info->strideInBytes = std::uint32_t(b.width) * 2;
    info->writeMode = writeMode;
    info->origin = 0;
    return 1;
}

int grLfbUnlock(int, int buffer)
{
    Board& b = board();
    flushPending(b);
    if (b.lockedBuffer != buffer)
        return 0;
    const GLuint texture = colourBuffer(b, buffer);
    if (b.lockedForWrite && texture) {
        std::vector<std::uint8_t> rgba(b.lockCopy.size() * 4);
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                const std::uint16_t p = b.lockCopy[std::size_t(y) * b.width + x];
                std::uint8_t* o = &rgba[(std::size_t(b.height - 1 - y) * b.width + x) * 4];
                // The low bits stay 0: red 255 reads as 31 and returns as 248, which reads as 31
                // again, so further locks lose nothing more.
                o[0] = std::uint8_t((p >> 11) << 3);
                o[1] = std::uint8_t(((p >> 5) & 0x3F) << 2);
                o[2] = std::uint8_t((p & 0x1F) << 3);
                o[3] = 255;
            }
        const detail::DriverScope driver;
        b.core->makeCurrent();
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, b.width, b.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    b.lockedBuffer = -1;
    b.lockCopy.clear();
    return 1;
}

int grLfbReadRegion(int buffer, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                    std::uint32_t stride, void* destination)
{
    return readRegion(board(), buffer, x, y, width, height, stride, static_cast<std::uint8_t*>(destination)) ? 1 : 0;
}

// Reads the shown texture, not a colour buffer, and does not flush first. The output rows are
// packed with no stride.
bool readShownRegion(int x, int y, int width, int height, std::uint32_t* pixels)
{
    Board& b = board();
    if (!b.open || !b.shown || !pixels || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > b.width ||
        y + height > b.height)
        return false;
    const detail::DriverScope driver;
    b.core->makeCurrent();
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, b.core->readFramebuffer());
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, b.shown, 0);
    glReadPixels(x, b.height - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    for (int row = 0; row < height; ++row)
        for (int i = 0; i < width; ++i) {
            const std::uint8_t* p = &rgba[(std::size_t(height - 1 - row) * width + i) * 4];
            pixels[std::size_t(row) * width + i] = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        }
    return true;
}

} // namespace gfx::glide
