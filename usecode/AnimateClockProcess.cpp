/*
 * Turns the world's time of day into hand angles on a clock model and into a spoken phrase. The
 * fast-area handler creates the process, whose run poses the hands afresh from the world clock, so
 * they hold no state of their own; the pendulum's phase is the one value kept and saved. Telling
 * the time needs no process: it formats the same clock value and shows it over the item.
 */
#include "usecode/AnimateClockProcess.h"

#include "core/DataFileNames.h"
#include "core/Random.h"
#include "core/RegistryManager.h"
#include "core/SaveFields.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <cmath>
#include <cstdio>

using namespace savefields;

namespace {

constexpr std::uint32_t unitsPerHour = 540000;
constexpr std::uint32_t unitsPerMinute = 9000;
constexpr std::uint32_t unitsPerSecond = 150;
const Vector3 handAxis(0.0f, 1.0f, 0.0f);

int nodeName(RegistryName name)
{
    return registryManager ? registryManager->getNumber(name) : 0;
}

const char* hourWord(int hour)
{
    // Index 0 is reached at midnight but not at noon, because hour 12 is tested first; hour 15
    // gives index 3, "three".
    static const char* const words[12] = {"midnight", "one", "two", "three", "four", "five",
                                          "six",      "seven", "eight", "nine", "ten", "eleven"};
    return hour == 12 ? "noon" : words[hour % 12];
}

const char* hourSuffix(int hour)
{
    if (hour >= 1 && hour <= 11)
        return " in the morning";
    if (hour >= 13 && hour <= 16)
        return " in the afternoon";
    if (hour >= 17 && hour <= 23)
        return " in the evening";
    // Hours 0 and 12 take no suffix, since "midnight" and "noon" already say which half of the day
    // is meant.
    return "";
}

} // namespace

void spokenTime(std::uint32_t timeOfDay, bool english, char* out, std::size_t size)
{
    int hour = static_cast<int>(timeOfDay / unitsPerHour) % 24;
    const int minute = static_cast<int>((timeOfDay / unitsPerMinute) % 60);
    if (!english) {
        std::snprintf(out, size, "%d:%d", hour, minute);
        return;
    }
    // Past the half hour the phrase counts down to the next hour. At 14:45 the hour becomes 15 and
    // the result is "It is a quarter till three in the afternoon."; 23:45 wraps round to midnight.
    if (minute > 30)
        hour = (hour + 1) % 24;
    char phrase[64];
    std::snprintf(phrase, sizeof phrase, "%s%s", hourWord(hour), hourSuffix(hour));
    const char* quarter = minute == 15 ? "a quarter past" : minute == 30 ? "half past" : minute == 45 ? "a quarter till"
                                                                                                       : nullptr;
    if (minute == 0) {
        std::snprintf(out, size, "It is %s.", phrase);
    } else if (quarter) {
        std::snprintf(out, size, "It is %s %s.", quarter, phrase);
    } else {
        // Minute 50 is spoken as 10 minutes till the hour that was already moved on above.
        const int n = minute <= 30 ? minute : 60 - minute;
        std::snprintf(out, size, "It is %d minute%s%s %s.", n, n == 1 ? " " : "s ", minute <= 30 ? "past" : "till",
                      phrase);
    }
}

AnimateClockProcess::AnimateClockProcess()
{
    setName("AnimateClockProcess");
    procType = type;
}

AnimateClockProcess::AnimateClockProcess(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("AnimateClockProcess");
    procType = type;
    // The range is one full swing in milliseconds, so clocks started in the same frame need not
    // swing in step.
    swingTime_ = static_cast<float>(randomBelow(1000));
    run();
}

void AnimateClockProcess::run()
{
    Item* clock = item.get();
    const UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(clock) || !world) {
        fail();
        return;
    }
    Element* model = world->element(clock);
    // A clock out of view or without a model keeps its process and tries again on the next run;
    // its pendulum phase stands still meanwhile.
    if (!world->isShown(clock) || !model)
        return;
    const std::uint32_t t = world->timeOfDay();
    const float hour = static_cast<float>((t / unitsPerHour) % 24);
    const float minute = static_cast<float>((t / unitsPerMinute) % 60);
    const float second = static_cast<float>((t / unitsPerSecond) % 60);
    const float m = minute + second * 0.016666668f;
    float h = m * 0.016666668f + hour;
    if (h > 12.0f)
        h -= 12.0f;
    ElementInstance* minuteHand = model->findNode(nodeName("Sect_1"), nullptr, 0);
    ElementInstance* hourHand = model->findNode(nodeName("Sect_2"), nullptr, 0);
    // One node found for both names counts as a missing hand, because the second rotation would
    // overwrite the first.
    if (!minuteHand || !hourHand || minuteHand == hourHand) {
        fail();
        return;
    }
    minuteHand->setOrientation(Quaternion::fromAxisAngle(handAxis, m * 0.10471976f));
    // A twelfth of a turn per hour, less a quarter turn, so the angle is zero at three o'clock. At
    // 15:30, h is 15.5, then 3.5, which gives about 0.26 radians or 15 degrees.
    hourHand->setOrientation(Quaternion::fromAxisAngle(handAxis, h * 0.5235988f - 1.5707964f));
    if (ElementInstance* pendulum = model->findNode(nodeName("Torso"), nullptr, 0);
        pendulum && pendulum != minuteHand && pendulum != hourHand)
        pendulum->setOrientation(
            Quaternion::fromAxisAngle(handAxis, std::sin(swingTime_ * 0.0062831854f) * 0.3926991f));
    swingTime_ += static_cast<float>(world->frameStep());
}

int AnimateClockProcess::save(std::FILE* file)
{
    const bool written = UsecodeProcess::save(file) == 1 && writeWord(file, ownVersion) && writeFloat(file, swingTime_);
    return written ? 1 : 0;
}

int AnimateClockProcess::load(std::FILE* file)
{
    if (UsecodeProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    float swing = 0.0f;
    if (!readWord(file, version) || version != ownVersion || !readFloat(file, swing))
        return 0;
    swingTime_ = swing;
    return 1;
}

void startClockAnimation(UsecodeArgs* args)
{
    if (args->arg != 0)
        new AnimateClockProcess(*args);
}

void tellTime(UsecodeArgs* args)
{
    Item* clock = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(clock) || !world)
        return;
    char text[128];
    spokenTime(world->timeOfDay(), languageIndex == 0, text, sizeof text);
    world->showItemMessage(clock, text, 2, true);
}
