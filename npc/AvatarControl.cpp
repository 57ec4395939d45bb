#include "npc/AvatarControl.h"

AvatarControl* avatarControl = nullptr;

AvatarControl::AvatarControl()
{
    avatarControl = this;
}

AvatarControl::~AvatarControl()
{
    if (avatarControl == this)
        avatarControl = nullptr;
}

void AvatarControl::init()
{
}

void AvatarControl::update()
{
}

void AvatarControl::shutdown()
{
    controlled_ = nullptr;
}

void AvatarControl::setControlledObject(void* body)
{
    controlled_ = body;
}
