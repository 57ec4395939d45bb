#include "npc/ActivityMakers.h"

#include "npc/ActivityBase.h"
#include "npc/ActivityCoordinator.h"
#include "npc/MasterActivity.h"

#include <array>

namespace {

template <int ProcType>
Process* makeMaster()
{
    return new MasterActivity(ProcType);
}

const std::array makers = {
    ActivityMaker{ActivityBase::type, []() -> Process* { return new ActivityBase; }},
    ActivityMaker{ActivityCoordinator::type, []() -> Process* { return new ActivityCoordinator; }},
    ActivityMaker{31, makeMaster<31>},
};

} // namespace

std::span<const ActivityMaker> activityMakers()
{
    return makers;
}
