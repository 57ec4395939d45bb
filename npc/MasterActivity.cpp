#include "npc/MasterActivity.h"

#include "npc/ActivityBase.h"
#include "npc/NPCRecord.h"

#include <array>

namespace {

// Subclass block word of the one-shot masters: 1 once their leaf was made.
constexpr int doneWord = 0;

ActivityBase* standLeaf(int npc, int)
{
    return new ActivityBase(npc);
}

const std::array masterRows = {
    MasterRow{1, "MasterActivityStand", 31, false, 0, standLeaf},
};

} // namespace

MasterActivity::MasterActivity(std::int32_t procType)
{
    applyRow(rowForProcType(procType));
}

MasterActivity::MasterActivity(int npc, const MasterRow& row) : ActivityCoordinator(npc)
{
    applyRow(&row);
}

void MasterActivity::applyRow(const MasterRow* row)
{
    row_ = row;
    if (row) {
        setName(row->className);
        procType = row->procType;
    }
}

const MasterRow* MasterActivity::rowForType(int activityType)
{
    for (const MasterRow& row : masterRows)
        if (row.activityType == activityType)
            return &row;
    return nullptr;
}

const MasterRow* MasterActivity::rowForProcType(std::int32_t procType)
{
    for (const MasterRow& row : masterRows)
        if (row.procType == procType)
            return &row;
    return nullptr;
}

void MasterActivity::startNext()
{
    if (!row_ || !npcRecord_)
        return;
    if (row_->oneShot && blockWord(doneWord) != 0) {
        npcRecord_->activityTimer = 0;
        return;
    }
    npcRecord_->leafActivityTimer = npcRecord_->activityTimer;
    row_->makeLeaf(npcIndex_, row_->variant);
    if (row_->oneShot)
        setBlockWord(doneWord, 1);
}
