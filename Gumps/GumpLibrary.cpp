/*
 * Holds the state the gump code shares, such as the current canvas, and supplies bitmap data from
 * a replaceable source.
 */
#include "Gumps/GumpLibrary.h"

#include "scene/BitmapManager.h"

namespace gumps {

Canvas* currentCanvas = nullptr;
int displayBits = 16;
bool exclusiveDraw = false;
const std::uint8_t interfaceColours[interfaceColourCount] = {172, 133, 168, 175, 106, 162, 48, 255, 185, 40, 254};

namespace {
std::string lastMessage;
std::function<std::vector<std::uint8_t>(int)> bitmapSource;
} // namespace

std::vector<std::uint8_t> readBitmap(int number)
{
    // An installed source takes precedence over the bitmap manager; with neither, the result is
    // empty.
    if (bitmapSource)
        return bitmapSource(number);
    return currentBitmapManager ? currentBitmapManager->readBitmap(number) : std::vector<std::uint8_t>{};
}

void setBitmapSource(std::function<std::vector<std::uint8_t>(int)> source)
{
    bitmapSource = std::move(source);
}

bool hasBitmapSource() { return bitmapSource != nullptr; }

void logMessage(const char* text)
{
    // Only the latest message is kept, and null is stored as an empty string.
    lastMessage = text ? text : "";
}

const std::string& lastLogMessage()
{
    return lastMessage;
}

} // namespace gumps

