#include "effects/weather/ThunderQueue.h"

void ThunderQueue::queue(float volume, const Vector3& position, std::int32_t time)
{
    auto it = nodes_.begin();
    while (it != nodes_.end() && it->time < time)
        ++it;
    nodes_.insert(it, ThunderNode{time, volume, position});
}

bool ThunderQueue::popDue(std::int32_t now, ThunderNode& node)
{
    if (nodes_.empty() || nodes_.front().time >= now)
        return false;
    node = nodes_.front();
    nodes_.pop_front();
    return true;
}
