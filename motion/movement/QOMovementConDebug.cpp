// The controller's debug panel: 22 lines of status, state, movement limits and abilities, shown
// for the controller whose item type is the panel's type.
// The collision log, which no controller writes.

#include "motion/movement/QOMovementCon.h"

#include "core/MonoScreen.h"
#include "motion/movement/MovementBody.h"
#include "motion/detail/TextLine.h"
#include "world/Item.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr float ToDegrees = 57.2957795f;

// Indexed by travelType_, so the order must follow the travel type values; the movement names
// below depend on movement_ in the same way.
const char* const travelNames[] = {"WALK", "RUN", "TREADWATER", "SWIM", "FLY", "JUMP", "SLIDE", "FALL", "LADDER"};
const char* const movementNames[] = {"IDLE",  "FORWARD", "BACKWARD", "LEFT",  "RIGHT", "TURNLEFT", "TURNRIGHT",
                                     "DIVE",  "MOVETO",  "STEEP",    "CLIMB", "JUMP",  "FIXUP"};
const char* const stateNames[] = {"Moving", "Turning", "Diving", "Rolling", "Executing", "Interrupt", "Stuck", "Slaved"};
const char* const abilityNames[] = {"PlayerCon", "avoidLand", "avoidWater", "TreadWater", "Swim", "Climb",
                                    "Dive",      "Banking",   "FallWalk",   "NoCollis",   "NoAnim"};

using textline::format;

// One page is shared by all controllers and is created on first use.
MonoScreen& page()
{
    static MonoScreen screen;
    return screen;
}

// The panel is redrawn at most this often, in ms.
constexpr std::uint32_t PanelPeriod = 100;

std::string collisionLogFolder;

// Bit n of the flags belongs to name n, so the name arrays must follow the bit order. Bits of 5
// with the names A, B and C give "A+ B- C+"; bits above the count are not shown.
std::string flagLine(const char* const* names, int count, std::uint32_t bits)
{
    std::string line;
    for (int n = 0; n < count; ++n) {
        if (!line.empty())
            line += ' ';
        line += names[n];
        line += (bits >> n) & 1 ? '+' : '-';
    }
    return line;
}

int degrees(float radians)
{
    return static_cast<int>(std::lround(radians * ToDegrees));
}

} // namespace

std::vector<std::string> QOMovementCon::debugPanel() const
{
    // An index outside the table prints as a question mark instead of reading past the array.
    const auto name = [](const char* const* names, int count, int value) {
        return value >= 0 && value < count ? names[value] : "?";
    };
    // Positions are cut towards zero, not rounded: 12.9 shows as 12 and -12.9 as -12.
    const auto ints = [](const Vector3& v) {
        return format("%4d %4d %4d", static_cast<int>(v.x), static_cast<int>(v.y), static_cast<int>(v.z));
    };
    return {
        "Status",
        format("TravelType: %s", name(travelNames, 9, travelType_)),
        format("Movement: %s", name(movementNames, 13, movement_)),
        format("Animation: %3d / %3d", currentAnim_, pendingAnim_),
        "Cylinder: " + ints(cylinderPos_),
        "Mesh: " + ints(meshPos_),
        format("Pitch: %3d / %3d", degrees(pitch_), degrees(targetPitch_)),
        format("Yaw: %3d / %3d", degrees(yaw_), degrees(targetYaw_)),
        format("NumCollis: %d", probeCount_),
        "State",
        flagLine(stateNames, 8, state_),
        "Movement Limits",
        format("Stride Dist: %4.2f", strideDist_),
        format("Stride Period: %4.2f sec", stridePeriod_),
        format("Turn Rate: %d deg/sec", degrees(yawRate_)),
        format("Pitch Rate: %d deg/sec", degrees(pitchRate_)),
        format("Max Step Height: %4.2f  Slide Angle: %d deg", maxStep_, degrees(slideAngle_)),
        format("Max Climb Height: %4.2f", maxClimb_),
        format("Max Jump Dist: %4.2f  Max Jump Height: %4.2f", maxJumpDist_, maxJumpHeight_),
        format("Angular Tolerance: %d deg", degrees(angularTolerance_)),
        "Abilities",
        flagLine(abilityNames, 11, abilities_),
    };
}

void QOMovementCon::openDebugPanel()
{
    if (!page().isOpen())
        page().open();
}

void QOMovementCon::closeDebugPanel()
{
    if (page().isOpen())
        page().close();
}

bool QOMovementCon::debugPanelOpen()
{
    return page().isOpen();
}

const MonoScreen& QOMovementCon::debugPage()
{
    return page();
}

// The first controller that matches the panel's type keeps the panel; later ones find
// debugController_ set and change nothing.
void QOMovementCon::claimDebugPanel()
{
    const Item* item = item_.get();
    if (!debugController_ && item && item->type() == debugType_)
        debugController_ = this;
}

void QOMovementCon::drawDebugPanel(std::uint32_t now)
{
    if (!page().isOpen() || debugController_ != this)
        return;
    // panelDrawn_ lets the first draw through whatever the clock says. The unsigned difference
    // also holds across a wrap of the counter: 20 after 4294967280 counts as 36 ms.
    if (panelDrawn_ && now - panelDrawnAt_ < PanelPeriod)
        return;
    panelDrawn_ = true;
    panelDrawnAt_ = now;
    textline::drawPage(page(), debugPanel());
}

void QOMovementCon::setCollisionLogFolder(const std::string& folder)
{
    collisionLogFolder = folder;
}

// Takes printf arguments, which must match the pattern. Nothing is written unless the body has the
// logged base type and a folder is set. The file is opened and closed on each call, so no text
// stays buffered between calls.
void QOMovementCon::collisionLog(const char* pattern, ...) const
{
    if (!body_ || body_->baseType() != CollisionLogType || collisionLogFolder.empty())
        return;
    // The file name is joined straight on, so the folder must end in a separator.
    std::FILE* log = std::fopen((collisionLogFolder + "collis.log").c_str(), "a");
    if (!log)
        return;
    va_list args;
    va_start(args, pattern);
    std::vfprintf(log, pattern, args);
    va_end(args);
    std::fclose(log);
}
