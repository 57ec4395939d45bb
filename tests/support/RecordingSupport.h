#pragma once
// A moving support that keeps every command it is sent: the number, the point (commands 0) or
// heading (1) the pointer carries, the value and the flag. It answers 0 as the plain support does:
// it moves nothing and is never busy (the support contract lists what it cannot keep).

#include "core/Vector3.h"
#include "motion/supports/MovingSupport.h"

#include <cstdint>
#include <vector>

namespace testsupport {

class RecordingSupport : public MovingSupport {
public:
    static constexpr std::int32_t Travel = 0;
    static constexpr std::int32_t Steer = 1;

    struct Sent {
        std::int32_t number = 0;
        Vector3 point;
        float heading = 0.0f;
        std::int32_t value = 0;
        bool flag = false;
    };

    using MovingSupport::MovingSupport;

    std::int32_t command(std::int32_t number, void* pointer, std::int32_t value, bool flag) override
    {
        Sent sent{number, {}, 0.0f, value, flag};
        if (number == Travel && pointer)
            sent.point = *static_cast<const Vector3*>(pointer);
        if (number == Steer && pointer)
            sent.heading = *static_cast<const float*>(pointer);
        commands.push_back(sent);
        return MovingSupport::command(number, pointer, value, flag);
    }

    std::vector<std::int32_t> numbers() const
    {
        std::vector<std::int32_t> all;
        for (const Sent& sent : commands)
            all.push_back(sent.number);
        return all;
    }

    std::vector<Sent> commands;
};

} // namespace testsupport
