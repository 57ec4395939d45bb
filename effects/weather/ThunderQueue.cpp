/*
 * Keeps pending thunder sorted by time and hands out one due node per call, so a caller repeats
 * the call until it returns false.
 */
#include "effects/weather/ThunderQueue.h"

void ThunderQueue::queue(float volume, const Vector3& position, std::int32_t time)
{
    auto it = nodes_.begin();
    while (it != nodes_.end() && it->time < time)
        ++it;
    nodes_.insert(it, ThunderNode{time, volume, position});
}

bool ThunderQueue::popDue(std::int32_t now, std::int32_t day, ThunderNode& node)
{
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
        // Wide enough for any two 32-bit times.
        std::int64_t late = (std::int64_t{now} - it->time) % day;
        // With day = 100, now = 5 and time = 95, -90 becomes 10 and the node is due. A node timed
        // exactly now gives 0 and waits.
        if (late < 0)
            late += day;
        if (late > 0 && late < day / 2) {
            node = *it;
            nodes_.erase(it);
            return true;
        }
    }
    return false;
}
