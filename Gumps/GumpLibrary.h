#pragma once
// State shared by the gump library: the canvas gumps draw into, the display depth of gump
// canvases, the exclusive-drawing flag, the interface colours and the diagnostic log.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Canvas;
class Gump;

namespace gumps {

// The canvas every gump drawing operation targets; null when none.
extern Canvas* currentCanvas;
// Bits per pixel of new gump canvases (16 when the display runs in 16 bits, else 8).
extern int displayBits;
// Set by a gump that wants to be the only one rendered while it holds the input grab.
extern bool exclusiveDraw;
// The interface colour indices: 0 outlines and the text cursor, 5 fills, 8 text selection.
constexpr int interfaceColourCount = 11;
extern const std::uint8_t interfaceColours[interfaceColourCount];
inline int interfaceColour(int n)
{
    return (n >= 0 && n < interfaceColourCount) ? interfaceColours[n] : 0;
}

// A copy of a whole stored bitmap (empty when there is none): by default from the current bitmap
// manager; setBitmapSource replaces the source (null restores the default).
std::vector<std::uint8_t> readBitmap(int number);
void setBitmapSource(std::function<std::vector<std::uint8_t>(int)> source);
bool hasBitmapSource();

// The log hook of the library: writes nothing; the last message is kept for inspection.
void logMessage(const char* text);
const std::string& lastLogMessage();

// Makes canvas current for the lifetime of the guard and restores the previous one.
class CanvasScope {
public:
    explicit CanvasScope(Canvas* canvas) : previous_(currentCanvas) { currentCanvas = canvas; }
    ~CanvasScope() { currentCanvas = previous_; }
    CanvasScope(const CanvasScope&) = delete;
    CanvasScope& operator=(const CanvasScope&) = delete;

private:
    Canvas* previous_;
};

} // namespace gumps
