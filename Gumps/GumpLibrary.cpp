#include "Gumps/GumpLibrary.h"

namespace gumps {

Canvas* currentCanvas = nullptr;
int displayBits = 16;
bool exclusiveDraw = false;
const std::uint8_t interfaceColours[interfaceColourCount] = {172, 133, 168, 175, 106, 162, 48, 255, 185, 40, 254};

namespace {
std::string lastMessage;
} // namespace

void logMessage(const char* text)
{
    lastMessage = text ? text : "";
}

const std::string& lastLogMessage()
{
    return lastMessage;
}

} // namespace gumps

