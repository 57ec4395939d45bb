/*
 * Works out a version number by asking the system for its platform and build, then choosing a
 * route. Old consumer builds go through a ladder of interface steps, NT 4 is judged by the input
 * library alone, and the remaining systems get 0x501 untested. Everything goes through the steps
 * object, so the order of calls here is the order in which the machine is touched.
 */
#include "render/DirectXVersionProbe.h"

namespace directxversionprobe {

constexpr int ConsumerLine = 1;
constexpr int NtLine = 2;
constexpr int LastEarlyBuild = 1353;

// True when the input interface is there; the failure is written out otherwise.
bool hasInput(DirectXVersionSteps& steps)
{
    if (!steps.loadInputLibrary()) {
        steps.debugOutput("Couldn't LoadLibrary DInput\r\n");
        return false;
    }
    if (!steps.findInputCreate()) {
        steps.debugOutput("Couldn't GetProcAddress DInputCreate\r\n");
        return false;
    }
    return true;
}

// Climbs from older to newer interfaces and stops at the first failure. With DDraw2 present but no
// input interface, for example, the answer is 0x200.
std::uint32_t probeEarlyConsumer(DirectXVersionSteps& steps)
{
    if (!steps.loadDrawLibrary()) {
        steps.debugOutput("Couldn't LoadLibrary DDraw\r\n");
        return 0;
    }
    if (!steps.createDraw()) {
        steps.debugOutput("Couldn't create DDraw\r\n");
        return 0;
    }
    if (!steps.queryDraw2()) {
        steps.debugOutput("Couldn't QI DDraw2\r\n");
        return 0x100;
    }
    if (!hasInput(steps))
        return 0x200;
    if (!steps.setNormalCooperativeLevel()) {
        steps.debugOutput("Couldn't Set coop level\r\n");
        return 0;
    }
    if (!steps.createPrimarySurface()) {
        steps.debugOutput("Couldn't CreateSurface\r\n");
        return 0x300;
    }
    return steps.querySurface3() ? 0x500 : 0x300;
}

} // namespace directxversionprobe

DirectXVersion probeDirectXVersion(DirectXVersionSteps& steps)
{
    DirectXVersion result;
    int major = 0;
    int build = 0;
    if (!steps.systemVersion(result.platform, major, build))
        return {};
    // NT before 4 is answered as platform 0 with version 0.
    if (result.platform == directxversionprobe::NtLine && major < 4) {
        result.platform = 0;
        return result;
    }
    if (result.platform == directxversionprobe::NtLine && major == 4)
        result.version = directxversionprobe::hasInput(steps) ? 0x300 : 0x200;
    else if (result.platform == directxversionprobe::ConsumerLine && build <= directxversionprobe::LastEarlyBuild)
        result.version = directxversionprobe::probeEarlyConsumer(steps);
    else
        result.version = 0x501;
    return result;
}
