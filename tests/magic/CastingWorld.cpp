#include "CastingWorld.h"

#include "CastClips.h"

#include "core/ProcessTable.h"
#include "effects/Poof.h"
#include "magic/spells/SpellRegistry.h"
#include "motion/animation/AnimFileManager.h"
#include "motion/animation/FrameCallbackTable.h"
#include "motion/animation/QOAnimCon.h"
#include "scene/Element.h"
#include "world/Item.h"

namespace {

std::uint32_t tickNow = 1000;

std::uint32_t injectedTick()
{
    return tickNow;
}

} // namespace

ItemHandle CastingPoofWorld::createItem(int type, const WorldPoint& at, const Quaternion&, std::uint32_t)
{
    return ItemHandle(world.add(type, at));
}

void CastingPoofWorld::destroyItem(Item* item)
{
    world.destroy(item);
}

WorldPoint CastingPoofWorld::itemPosition(Item* item)
{
    return world.position(item);
}

void CastingPoofWorld::moveWithCollision(Item* item, const Vector3& to, const Quaternion&)
{
    world.state(item).position = WorldPoint(to);
}

bool CastingPoofWorld::slideTo(Item* item, const WorldPoint& to)
{
    if (to.z < 0)
        return false;
    world.state(item).position = to;
    return true;
}

Vector3 CastingPoofWorld::traceMovement(const Vector3& from, const Vector3& to)
{
    if (to.z >= 0.0f || from.z == to.z)
        return to;
    const float f = from.z / (from.z - to.z);
    return from + (to - from) * f;
}

CastingWorld::CastingWorld()
{
    registerSpellClasses();
    Spell::registerCallbacks();
    previousPoof = PoofWorld::install(&poof);
    Poof::freeAll();
    Poof::initStatics();
    Poof::seedRandom(1);

    const std::string path = folder.file("anim.flx");
    writeClipArchive(path, {makeCastClip(964, ClipMs, ContactMs), makeCastClip(986, ClipMs, ContactMs)});
    clips = std::make_unique<AnimFileManager>(path, false);

    tickNow = 1000;
    QOAnimCon::setTickSource(&injectedTick);
    setProcessRegistrationEnabled(false);
    controller = std::make_unique<QOAnimCon>();
    setProcessRegistrationEnabled(true);
    model = std::make_unique<Element>();
    model->animController = controller.get();
    world.elements[avatar] = model.get();
}

CastingWorld::~CastingWorld()
{
    killAllProcesses();
    initProcessTable();
    world.elements.clear();
    model->animController = nullptr;
    QOAnimCon::setTickSource(nullptr);
    FrameCallbackTable::setAnimation(Spell::CastContactCallback, nullptr);
    FrameCallbackTable::setAnimation(Spell::CastAnimationEndCallback, nullptr);
    Poof::freeAll();
    PoofWorld::install(previousPoof);
}

void CastingWorld::frame(std::uint32_t ms)
{
    tickNow += ms;
    controller->run();
    poof.step = ms;
    world.step = ms;
    Poof::step();
    runProcesses();
}

bool CastingWorld::runUntilEnded(int pid, int max)
{
    for (int i = 0; i < max && Spell::live(pid); ++i)
        frame();
    return Spell::live(pid) == nullptr;
}
