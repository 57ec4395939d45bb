#pragma once
// The clip the player character's body plays, read from its animation controller in a game run in
// this process.

#include <cstdint>

#include "core/ProcessTable.h"
#include "motion/animation/QOAnimCon.h"
#include "shell/GameApp.h"
#include "world/Item.h"

namespace testsupport {

// The clip the player character's body plays now, -1 without a body or controller.
inline std::int32_t avatarClipNow()
{
    Item* body = gameApp ? gameApp->getAvatar() : nullptr;
    if (!Item::isLive(body))
        return -1;
    for (Process* process = firstProcess(-1); process; process = nextProcess()) {
        const auto* controller = dynamic_cast<const QOAnimCon*>(process);
        if (controller && controller->getModelItem() == body && controller->getModel())
            return controller->getCurrentAnimation();
    }
    return -1;
}

} // namespace testsupport
