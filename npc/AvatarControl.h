#pragma once
// The avatar's control object: keyboard and mouse control of the avatar. For now it is created,
// initialised, stepped and shut down, and controls nothing.

#include <cstdint>

class AvatarControl {
public:
    AvatarControl();
    ~AvatarControl();
    AvatarControl(const AvatarControl&) = delete;
    AvatarControl& operator=(const AvatarControl&) = delete;

    void init();
    void update();
    void shutdown();
    void setControlledObject(void* body);

    bool cursorFlag = false;
    // Set while the player controls another object instead of the avatar, whose item the handle
    // row names; nothing hands control over yet.
    bool controlsObject = false;
    std::uint32_t controlledHandle = 0;

private:
    void* controlled_ = nullptr;
};

// Published by the constructor.
extern AvatarControl* avatarControl;
