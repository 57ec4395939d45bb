#pragma once
// The root a modal run pushes over the screen: it holds the modal gump as its only child, passes
// idle events on to it and keeps the key of the notifications it receives as the result.

#include <cstdint>

#include "Gumps/Gump.h"

class ModalBlocker : public Gump {
public:
    static constexpr std::uint32_t Id = 0x10000;

    ModalBlocker(int width, int height);

    int onIdle(GumpEvent* event) override;
    int onActivate(GumpEvent* event) override;

    bool hasResult() const { return hasResult_; }
    std::int32_t result() const { return result_; }

private:
    bool hasResult_ = false;
    std::int32_t result_ = 0;
};
