// The game object's own save record and the avatar's layers carried over a map change
// (runtime/avatar.bin): its combatant's, its movement controller's and its animation controller's.
#include "shell/GameApp.h"

#include "core/GameState.h"
#include "core/SaveStream.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/AvatarCombatant.h"
#include "npc/CombatSystem.h"
#include "platform/win/FileSystem.h"
#include "shell/SaveGameManager.h"
#include "world/Item.h"
#include "world/ItemProcess.h"

#include <cstdio>
#include <string>

namespace {

// While on, the controllers' records leave their item handles out.
void setCarryOver(bool on)
{
    carryOverActive = on ? 1 : 0;
    QOMovementCon::setCarryOver(on);
    QOAnimCon::setCarryOver(on);
}

// The avatar's animation controller, or null.
QOAnimCon* animControllerOf(const Combatant& combatant)
{
    Item* item = combatant.bodyItem();
    return item ? item->getAnimController() : nullptr;
}

// The combatant's layer (the avatar's without its self-damage block), then its movement
// controller's, then its animation controller's, each only after the one before it was written;
// the controllers leave their item handles out.
bool writeCarryOverLayers(Combatant* combatant)
{
    auto* avatar = dynamic_cast<AvatarCombatant*>(combatant);
    if (!(avatar ? avatar->saveTransfer() : combatant->save()))
        return false;
    QOMovementCon* movement = combatant->controller();
    QOAnimCon* animation = animControllerOf(*combatant);
    if (!movement || !animation)
        return false;
    return movement->save(nullptr) == 1 && animation->save(nullptr) == 1;
}

// What a controller on the new map keeps of its own across the carried record: its pid, its items
// and its map.
class KeptProcess {
public:
    explicit KeptProcess(ItemProcess* process) : process_(process)
    {
        if (!process_)
            return;
        pid_ = process_->getPid();
        for (int n = 0; n < process_->getItemCount(); ++n)
            items_[n] = process_->getItemHandle(n);
    }
    ~KeptProcess()
    {
        if (!process_)
            return;
        process_->setPid(pid_);
        while (process_->getItemCount() > 0)
            process_->removeItem(process_->getItemHandle(0).get());
        for (const ItemHandle& item : items_)
            if (Item* kept = item.get())
                process_->addItem(kept);
        process_->setMapToCurrent();
    }
    KeptProcess(const KeptProcess&) = delete;
    KeptProcess& operator=(const KeptProcess&) = delete;

private:
    ItemProcess* process_;
    int pid_ = -1;
    ItemHandle items_[ItemProcess::maxItems];
};

// The layers in writeCarryOverLayers' order, each only after the one before it was read; the
// movement controller then finishes its load and the combatant forgets its target.
bool readCarryOverLayers(Combatant* combatant)
{
    QOMovementCon* movement = combatant->controller();
    QOAnimCon* animation = animControllerOf(*combatant);
    bool read = false;
    {
        const KeptProcess keptMovement(movement);
        const KeptProcess keptAnimation(animation);
        auto* avatar = dynamic_cast<AvatarCombatant*>(combatant);
        read = (avatar ? avatar->loadTransfer() : combatant->load()) && movement && animation &&
               movement->load(nullptr) == 1 && animation->load(nullptr) == 1;
    }
    if (movement)
        movement->postLoad();
    combatant->target = -1;
    return read;
}

} // namespace

bool GameApp::save(std::FILE* file)
{
    return SaveStream::writeU32(0, file);
}

bool GameApp::load(std::FILE* file)
{
    std::uint32_t version = 1;
    return SaveStream::readU32(version, file) && version == 0;
}

void GameApp::saveAvatarCarryOver()
{
    if (gameMode == 0)
        return;
    const std::string path = win::resolvePath(dataFolder + "/" + runtimeFolder + "/avatar.bin");
    win::deleteFile(path.c_str());
    std::FILE* file = std::fopen(path.c_str(), "w+b");
    if (!file)
        return;
    bool written = false;
    bool streamFailed = false;
    {
        SaveStreamScope scope(file);
        if (Combatant* combatant = combatSystem ? combatSystem->getCombatant(0) : nullptr) {
            setCarryOver(true);
            written = writeCarryOverLayers(combatant);
            setCarryOver(false);
        }
        streamFailed = SaveGameManager::streamError;
    }
    std::fclose(file);
    if (!written || streamFailed)
        win::deleteFile(path.c_str());
}

void GameApp::restoreAvatarCarryOver()
{
    if (gameMode == 0)
        return;
    const std::string path = win::resolvePath(dataFolder + "/" + runtimeFolder + "/avatar.bin");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return;
    {
        SaveStreamScope scope(file);
        if (Combatant* combatant = combatSystem ? combatSystem->getCombatant(0) : nullptr) {
            setCarryOver(true);
            readCarryOverLayers(combatant);
            setCarryOver(false);
        }
    }
    std::fclose(file);
    win::deleteFile(path.c_str());
}
