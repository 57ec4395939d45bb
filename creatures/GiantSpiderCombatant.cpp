/*
 * Runs the giant spider as a state machine driven by flags. Each combatStep() first renews what
 * the spider knows of its enemy, then moves or ages its web, carries out bites and shots, and last
 * runs the current state. Animation and collision callbacks mostly just raise flags, which a later
 * step consumes. A web that hits freezes the prey and turns the spider to attack, and the prey
 * must be released on timeout, death or destruction. Counted clips hold back decisions until they
 * end, while the walking code asks shouldPursue() whether to go on.
 */
#include "creatures/GiantSpiderCombatant.h"

#include "core/TickCount.h"
#include "core/CrashBox.h"
#include "core/Quaternion.h"
#include "core/Random.h"
#include "creatures/BeastSupport.h"
#include "creatures/RoamingCombatant.h"
#include "creatures/SpiderMovementController.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/collision/CollisionObject.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/ItemCreation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float Degrees = Pi / 180.0f;
constexpr float Facing = 15.0f * Degrees;
constexpr float MovedFar = 5.0f;
constexpr float HitRadius = 50.0f;
constexpr int TranslucencyProperty = 32;
constexpr std::uint32_t Translucent = 0x1000;
constexpr std::uint32_t WebFlags = Item::flagUnplaced;
constexpr int BiteMarker = 99;
constexpr int ShownColumn = 48;

// Leaves height out, so a slope or a tall body does not count toward the leash or a web hit.
float horizontalDistance(const Vector3& a, const Vector3& b)
{
    return (a - b).lengthXY();
}

Vector3 unit(const Vector3& v)
{
    Vector3 u = v;
    u.normalize();
    return u;
}

void setTranslucency(Item* item, std::int32_t value)
{
    if (!item)
        return;
    item->setFlagWord(item->flags() | Translucent);
    item->setProperty(TranslucencyProperty, value);
}

} // namespace

GiantSpiderCombatant::GiantSpiderCombatant(int npc) : Combatant(npc)
{
    const float word = static_cast<float>(record().sightRange);
    // All four ranges come from the record's sight range: 1000 gives notice at 1000, web at 500,
    // attack at 250 and a leash of about 667.
    setRanges(word, word * 0.5f, word * 0.25f, word * 2.0f * 0.33333334f);
    engaged = 1;
    maxAttacks = 1;
    controllerCopy = controller();
    if (controllerCopy) {
        float radius = 0.0f, height = 0.0f;
        controllerCopy->getCylinder(radius, height);
        reach_ = radius;
    }
    Combatant::resetCombatState();
}

GiantSpiderCombatant::~GiantSpiderCombatant()
{
    // A spider gone from the fast area during a hold leaves no prey frozen for good.
    releasePrey(false);
    webProjectile.destroy();
    web.destroy();
    webProjectile = ItemHandle();
    web = ItemHandle();
    targetItem = ItemHandle();
    // The page is shared by all spiders, so its owner must give it up here; otherwise shown_ would
    // point to a destroyed object and no other spider could claim the page.
    if (shown_ == this) {
        shown_ = nullptr;
        debugPage().clear();
    }
}

void GiantSpiderCombatant::setRanges(float notice, float webDistance, float attackDistance, float leash)
{
    noticeRange = notice;
    webRange = webDistance;
    attackRange = attackDistance;
    homeLeash = leash;
}

MonoScreen& GiantSpiderCombatant::debugPage()
{
    static MonoScreen page;
    return page;
}

const char* GiantSpiderCombatant::stateName(std::int32_t s)
{
    // The order must match the state values. Names are padded to eight characters so that a short
    // one wipes out a longer one printed before it.
    static constexpr const char* names[StateCount] = {"WANDER  ", "HANG    ", "SHOOTWEB", "ATTACK  ",
                                                      "GOHOME  ", "PHASE   ", "DIE     "};
    return s >= 0 && s < StateCount ? names[s] : "????????";
}

void GiantSpiderCombatant::drawDebugPage() const
{
    MonoScreen& page = debugPage();
    static constexpr std::uint32_t rows[] = {DeliverAttack,       HitWall,
                                             ShootWebNow,         EnemyIsFrozen,
                                             TurnInPlace,         TurnDir,
                                             EnemyMoved,          Frozen,
                                             HaltPathFind,        0,
                                             EnemyIsInNoticeRng,  EnemyWasInNoticeRng,
                                             EnemyEnteredNoticeRng, EnemyIsInWebRng,
                                             EnemyWasInWebRng,    EnemyEnteredWebRng,
                                             EnemyIsInAttackRng,  EnemyWasInAttackRng,
                                             EnemyEnteredAttackRng};
    page.setCursor(ShownColumn, 1);
    page.printf("%s", stateName(state));
    page.setCursor(ShownColumn, 2);
    page.printf("%5d", static_cast<int>(enemyDistance));
    int row = 3;
    for (std::uint32_t flag : rows) {
        page.setCursor(ShownColumn, row++);
        // A zero entry leaves its row blank, which separates the groups of flags.
        if (flag != 0)
            page.printf("%c", has(flag) ? 'X' : ' ');
    }
}

void GiantSpiderCombatant::refreshShown()
{
    // The first spider with an enemy nearer than 1000 units claims the page and keeps it until
    // destroyed. The distance is from an earlier step, as this runs before perceive().
    if (!shown_ && enemyDistance < 1000.0f)
        shown_ = this;
    if (shown_ == this)
        drawDebugPage();
}

SpiderMovementController* GiantSpiderCombatant::spiderController() const
{
    return dynamic_cast<SpiderMovementController*>(controller());
}

Vector3 GiantSpiderCombatant::controllerPosition() const
{
    const QOMovementCon* c = controller();
    return c ? c->getPositionRef() : position();
}

float GiantSpiderCombatant::scaleOf() const
{
    const QOMovementCon* c = controller();
    const float scale = c ? c->getScale() : 1.0f;
    // Callers divide by this value to get a clip speed, so a zero or negative scale becomes 1.
    return scale > 0.0f ? scale : 1.0f;
}

Combatant* GiantSpiderCombatant::targetCombatant() const
{
    return combatSystem && target != -1 ? combatSystem->getCombatant(target) : nullptr;
}

void GiantSpiderCombatant::renewDecision()
{
    // The next choice of state is 20000 to 40000 ticks away, unless the enemy enters the web or
    // attack range and perceive() clears the wait.
    nextDecisionTime = beast::now() + static_cast<std::uint32_t>(randomInRange(20000, 40000));
}

void GiantSpiderCombatant::resetSpider()
{
    std::int32_t home[3] = {};
    record().getHomePosition(home);
    homePosition = Vector3(static_cast<float>(home[0]), static_cast<float>(home[1]), static_cast<float>(home[2]));
    takeClassSettings();
    if (SpiderMovementController* c = spiderController())
        c->creepGait();
}

void GiantSpiderCombatant::takeClassSettings()
{
    controllerCopy = controller();
    leavesBloodPools = 1;
    deathSplatScale = 1.0f;
    poolScale = 1.0f;
    leavesStain = 0;
    attackNumber = 12;
}

bool GiantSpiderCombatant::playAnimation(int animation, int blendMs, int startMs, float speed, int idleAnimation)
{
    beast::Clip clip;
    clip.animation = animation;
    clip.blendMs = blendMs;
    clip.startMs = startMs;
    clip.speed = speed;
    // lastAnimation changes only when the clip really starts, so a failed start does not block a
    // later try of the same clip.
    if (!playClip(clip))
        return false;
    lastAnimation = animation;
    if (idleAnimation != -1)
        if (Item* body = bodyItem(); body && body->getAnimController())
            body->getAnimController()->setIdleAnimation(idleAnimation);
    return true;
}

bool GiantSpiderCombatant::playClip(const beast::Clip& clip)
{
    return beast::play(*this, clip);
}

// Each clip started here adds one to pendingAnimations and holds the controller's animation
// override. onAnimEnd() takes the count down again, and until it reaches 0 combatStep() makes no
// decisions and runs no state.
bool GiantSpiderCombatant::playCounted(int animation, int blendMs, int startMs, float speed)
{
    if (!playAnimation(animation, blendMs, startMs, speed, -1))
        return false;
    ++pendingAnimations;
    if (QOMovementCon* c = controller())
        c->beginAnimationOverride();
    return true;
}

void GiantSpiderCombatant::setState(std::int32_t next)
{
    QOMovementCon* c = controller();
    // Wandering may have paused the controller. Resuming it here, before the state changes, keeps
    // the spider from entering its next state unable to move.
    if (state == Wander && next != Wander && has(Frozen)) {
        if (c)
            c->resume();
        drop(Frozen);
    }
    state = next;
    if (SpiderMovementController* spider = spiderController()) {
        switch (next) {
        case Wander:
            spider->creepGait();
            break;
        case Hang:
        case GoHome:
        case Die:
            spider->walkGait();
            break;
        case ShootWeb:
        case Attack:
            spider->runGait();
            break;
        default:
            break;
        }
    }
    // actionTime is shared with wandering, so the old deadline is cleared before attack() uses it
    // to time its approach.
    if (next == Attack)
        actionTime = 0;
    // The count restarts on every call, even when the state stays the same.
    attackCount = 0;
}

std::int32_t GiantSpiderCombatant::chooseState()
{
    if (target == -1 || !canSee(target))
        return Wander;
    // The attack range lies inside the web range, so it must be tested first; otherwise a close
    // enemy would get a web instead of a bite.
    if (has(EnemyIsInAttackRng))
        return Attack;
    if (has(EnemyIsInWebRng))
        return ShootWeb;
    return Wander;
}

// Works by comparing two steps: the old range flags are saved as "was" flags before the new
// distance is measured. An "entered" flag therefore lasts one step. With a web range of 500, an
// enemy moving from 520 to 480 raises it, and at 470 on the next step it is gone.
void GiantSpiderCombatant::perceive()
{
    const auto shift = [this](std::uint32_t is, std::uint32_t was) {
        if (has(is))
            raise(was);
        else
            drop(was);
    };
    shift(EnemyIsInNoticeRng, EnemyWasInNoticeRng);
    shift(EnemyIsInWebRng, EnemyWasInWebRng);
    shift(EnemyIsInAttackRng, EnemyWasInAttackRng);
    drop(EnemyEnteredNoticeRng | EnemyEnteredWebRng | EnemyEnteredAttackRng);

    const Combatant* enemy = decideAction(true, true) && target != -1 ? targetCombatant() : nullptr;
    Item* enemyBody = enemy ? enemy->bodyItem() : nullptr;
    targetItem = enemyBody ? ItemHandle(enemyBody) : ItemHandle();
    // Without an enemy body the range and movement flags fall, but enemyDistance and
    // lastEnemyPosition keep their last values.
    if (!enemyBody) {
        drop(EnemyIsInNoticeRng | EnemyIsInWebRng | EnemyIsInAttackRng | EnemyMoved | EnemyApproaching);
        return;
    }
    const Vector3 p = RoamingCombatant::itemPosition(*enemyBody);
    const Vector3 self = controllerPosition();
    const Vector3 moved = p - lastEnemyPosition;
    // lastEnemyPosition is renewed only after more than 5 units, so slow movement adds up: at 3
    // units a step, the second step gives 6 and counts as a move.
    if (moved.length() > MovedFar) {
        raise(EnemyMoved);
        // The move counts as an approach when its direction is within about 72 degrees of the line
        // from the enemy to the spider, the angle whose cosine is 0.3.
        if (unit(moved).dot(unit(self - p)) > 0.3f)
            raise(EnemyApproaching);
        else
            drop(EnemyApproaching);
        lastEnemyPosition = p;
    } else {
        drop(EnemyMoved | EnemyApproaching);
    }
    const float d = (self - p).length();
    enemyDistance = d;
    if (d < noticeRange)
        raise(EnemyIsInNoticeRng);
    else
        drop(EnemyIsInNoticeRng);
    const auto band = [this](bool inside, std::uint32_t is, std::uint32_t was, std::uint32_t entered) {
        if (!inside) {
            drop(is);
            return;
        }
        raise(is);
        if (!has(was)) {
            raise(entered);
            // Entering a range drops the wait set by renewDecision(), so the spider can choose a
            // new state without sitting out the long interval.
            nextDecisionTime = 0;
        }
    };
    band(d < webRange, EnemyIsInWebRng, EnemyWasInWebRng, EnemyEnteredWebRng);
    band(d < attackRange, EnemyIsInAttackRng, EnemyWasInAttackRng, EnemyEnteredAttackRng);
}

bool GiantSpiderCombatant::combatStep(std::uint32_t frameStep)
{
    refreshShown();
    if (has(NeedsReset)) {
        resetSpider();
        drop(NeedsReset);
    }
    perceive();
    // The web is handled before the stun check, so a stunned spider's web still flies and its prey
    // is still let go on time.
    if (webProjectile.get())
        flyWeb();
    if (web.get() || has(EnemyIsFrozen))
        holdWeb();
    if (!tickStun(frameStep))
        return false;
    // The contact flags must be served before the pendingAnimations check. They are raised in the
    // middle of a counted clip, and below that check the bite or shot would wait until the clip
    // had ended.
    if (has(DeliverAttack)) {
        // The qualified call reaches the base version; this class's own attack() is the step of
        // the Attack state.
        Combatant::attack();
        playCreatureSound(CreatureSound::Attack);
        if (combatSystem)
            combatSystem->strike(*this, attackNumber);
        drop(DeliverAttack);
    }
    if (has(ShootWebNow)) {
        if (shootWeb())
            playCreatureSound(CreatureSound::Attack);
        drop(ShootWebNow);
    }
    if (pendingAnimations != 0)
        return false;
    QOMovementCon* c = controller();
    const std::uint32_t now = beast::now();
    // A wall stops the current commands and starts a turn. TurnInPlace then keeps the states from
    // running until the controller has finished turning, and only then is the override begun here
    // ended.
    if (has(HitWall)) {
        drop(HitWall);
        if (c) {
            c->resetCommands(false);
            c->beginAnimationOverride();
        }
        turnRandomly();
        raise(TurnInPlace);
        return false;
    }
    if (has(TurnInPlace)) {
        if (c && (c->state() & QOMovementCon::Turning))
            return false;
        drop(TurnInPlace);
        if (c)
            c->endAnimationOverride();
    } else if (tickPassed(now, nextDecisionTime)) {
        renewDecision();
        setState(chooseState());
    }
    switch (state) {
    case Wander:
        wanderState();
        break;
    case Hang:
    case Die:
        break;
    case ShootWeb:
        shootWebState();
        break;
    case Attack:
        attack();
        break;
    case GoHome:
        goHome();
        break;
    case Phase:
        phase();
        break;
    default:
        logMessage("Bad Spider State!");
        break;
    }
    return false;
}

void GiantSpiderCombatant::wanderState()
{
    QOMovementCon* c = controller();
    const std::uint32_t now = beast::now();
    // While Frozen, actionTime is the end of the pause; otherwise it is the time of the next
    // random turn. After a pause the code goes on to the next check, so an enemy still moving
    // freezes the spider again in the same step.
    if (has(Frozen)) {
        if (!tickPassed(now, actionTime))
            return;
        if (c)
            c->resume();
        drop(Frozen);
        actionTime = now + static_cast<std::uint32_t>(randomInRange(6000, 10000));
    }
    if (has(EnemyIsInNoticeRng) && has(EnemyMoved)) {
        if (c)
            c->pause();
        raise(Frozen);
        actionTime = now + static_cast<std::uint32_t>(randomInRange(2000, 5000));
    }
    // Once goHome() has cleared scanThrottled, the leash no longer sends a wandering spider home
    // until that field is set again.
    if (horizontalDistance(controllerPosition(), homePosition) > homeLeash && scanThrottled) {
        setState(GoHome);
        return;
    }
    if (c)
        c->moveForward(-1, 0);
    if (tickPassed(now, actionTime)) {
        // The side is kept in TurnDir, so turns after hitting a wall go the same way until the
        // next timed turn draws again.
        if (randomInRange(0, 1) != 0)
            raise(TurnDir);
        else
            drop(TurnDir);
        turnRandomly();
        actionTime = now + static_cast<std::uint32_t>(randomInRange(6000, 10000));
    }
}

void GiantSpiderCombatant::turnRandomly()
{
    QOMovementCon* c = controller();
    if (!c)
        return;
    const float a = static_cast<float>(randomInRange(20, 45)) * Degrees;
    // The angle is added to the target yaw, not to the present one, so a turn ordered before the
    // last is finished builds on it.
    c->setTargetYaw(c->getTargetYaw() + (has(TurnDir) ? a : -a), -1, false);
}

void GiantSpiderCombatant::shootWebState()
{
    if (!targetItem.get() || target == -1) {
        // Renewing the decision after the change keeps the spider wandering for a while instead of
        // choosing again at once.
        setState(Wander);
        renewDecision();
        return;
    }
    // Allows one web at a time: nothing new starts while one is in flight or a shot is waiting for
    // combatStep().
    if (webProjectile.get() || has(ShootWebNow))
        return;
    if (!isFacing(target, Facing)) {
        turnToward(target);
        return;
    }
    if (lastAnimation != WebAnimation)
        playCounted(WebAnimation, 150, 0, 1.0f);
}

// Fixes start, aim and direction at launch, so the web flies straight and does not follow the
// prey. It returns false without creating a web when there is no target or the path is blocked,
// and the caller then plays no sound.
bool GiantSpiderCombatant::shootWeb()
{
    Item* prey = targetItem.get();
    if (!prey || target == -1)
        return false;
    const Combatant* enemy = targetCombatant();
    // Aims at the middle of the body: an enemy 128 units high is aimed at 64 above its position.
    // The web starts at the top of the spider's own cylinder.
    webAim = RoamingCombatant::itemPosition(*prey) + Vector3(0.0f, 0.0f, (enemy ? enemy->bodyHeight() : 0.0f) * 0.5f);
    float radius = 0.0f, height = 0.0f;
    if (const QOMovementCon* c = controller())
        c->getCylinder(radius, height);
    webStart = controllerPosition() + Vector3(0.0f, 0.0f, height);
    if (!webPathClear(*prey))
        return false;
    webLaunchTime = beast::now();
    const Vector3 way = webAim - webStart;
    webFlightLength = way.length();
    webDirection = unit(way);
    webProjectile = createItemAt(FlyingWebType, WorldPoint(webStart), Quaternion::fromDirection(webDirection), WebFlags);
    return true;
}

bool GiantSpiderCombatant::webPathClear(const Item& prey) const
{
    CollisionObject* body = CollisionObject::ofShownItem(bodyItem());
    // With no collision body there is nothing to sweep, and the path counts as clear.
    if (!body)
        return true;
    Vector3 stop;
    if (body->sweep(stop, webStart, webAim, 0.0f, 0) >= 1.0f)
        return true;
    // Stopped short: only by the prey itself.
    return body->hitItem.get() == &prey;
}

void GiantSpiderCombatant::flyWeb()
{
    Item* projectile = webProjectile.get();
    if (!projectile)
        return;
    // t is the distance flown, found from the time since launch, so the web's position does not
    // depend on the length of a step.
    const float t = static_cast<float>(beast::now() - webLaunchTime) * WebSpeed;
    const bool passed = t > webFlightLength;
    const float overshoot = t - webFlightLength;
    // The web grows from a fifth of its size to full size at 80 percent of the way: on a flight of
    // 500, it has scale 0.7 at 250 and 1 from 400 on. A zero length gets full size and avoids a
    // division by zero.
    const float s = webFlightLength > 0.0f ? std::min(1.0f, t / webFlightLength + 0.2f) : 1.0f;
    projectile->setScale(Vector3(s, s, s), false);
    const Vector3 at = webStart + webDirection * t;
    webProjectile.moveTo(WorldPoint(at), false);
    bool hit = false;
    // A hit needs the web within 50 units of the enemy's last recorded position, height left out.
    // Once the web has passed its aim point, an enemy within 50 units of that point counts too, so
    // a long step cannot jump over it.
    if (targetItem.get() && target != -1)
        hit = horizontalDistance(at, lastEnemyPosition) <= HitRadius ||
              (passed && horizontalDistance(webAim, lastEnemyPosition) <= HitRadius);
    if (!hit || has(EnemyIsFrozen)) {
        if (!passed && !has(EnemyIsFrozen))
            return;
        // A missed web fades as it flies on, by 2 for each unit past the aim: 64 units beyond
        // gives 128, and at 128 units the value is 256 and the web is destroyed.
        const std::int32_t fade = static_cast<std::int32_t>(std::max(0.0f, overshoot) * 2.0f);
        setTranslucency(projectile, std::min(fade, 255));
        if (fade >= 256) {
            webProjectile.destroy();
            webProjectile = ItemHandle();
            // Forgetting the last clip lets shootWebState() play the web clip again.
            lastAnimation = -1;
        }
        return;
    }
    Combatant* enemy = targetCombatant();
    if (enemy) {
        freezeCombatant(enemy, true, true);
        // The prey is remembered by index because target may change before the release, and the
        // one that was frozen must be the one set free.
        webPrey = enemy->npcIndex;
        logMessage("combat: NPC %d holds NPC %d in its web", npcIndex, webPrey);
    }
    webProjectile.destroy();
    webProjectile = ItemHandle();
    web = createItemAt(HoldingWebType, WorldPoint(lastEnemyPosition), Quaternion::identity, WebFlags);
    if (Item* holding = web.get()) {
        setTranslucency(holding, 80);
        // The web is stretched to the prey's height against a base of 128: a body 96 high gives
        // 0.75. Without a combatant the scale stays 1.
        holding->setScale(Vector3(1.0f, 1.0f, (enemy ? enemy->bodyHeight() : 128.0f) / 128.0f), false);
    }
    webHoldStart = beast::now();
    setState(Attack);
    raise(EnemyIsFrozen);
}

void GiantSpiderCombatant::holdWeb()
{
    Item* holding = web.get();
    if (!holding && !has(EnemyIsFrozen))
        return;
    // x reaches 1 after 5000 ticks. The web starts to fade at 0.8 (4000 ticks), the prey is freed
    // past 0.9 (4500), and the web goes when its translucency exceeds 255, just before 5000.
    const float x = static_cast<float>(beast::now() - webHoldStart) * 0.0002f;
    if (x < 0.8f)
        return;
    // This runs on each step until the web is gone, but after the first release the flag is down
    // and the call frees nobody again. It comes before the item check so that the prey is freed
    // even if the web item no longer exists.
    if (x > 0.9f)
        releasePrey(true);
    if (!holding)
        return;
    const float translucency = 128.0f + 640.0f * (x - 0.8f);
    if (translucency > 255.0f) {
        web.destroy();
        web = ItemHandle();
        return;
    }
    setTranslucency(holding, static_cast<std::int32_t>(translucency));
}

void GiantSpiderCombatant::releasePrey(bool logged)
{
    // The flag guards the release, so repeated calls do no harm. The prey is looked up anew and
    // skipped if it is gone, but the flag and index are cleared either way.
    if (has(EnemyIsFrozen) && combatSystem)
        if (Combatant* prey = combatSystem->getCombatant(webPrey)) {
            freezeCombatant(prey, false, false);
            if (logged)
                logMessage("combat: NPC %d lets NPC %d go", npcIndex, webPrey);
        }
    drop(EnemyIsFrozen);
    webPrey = -1;
}

// Bites when the target is close, in front and in sight; otherwise it turns or walks toward it. A
// lost target leads back to wandering, and spent attacks or lost sight lead home.
void GiantSpiderCombatant::attack()
{
    if (!targetItem.get() || target == -1) {
        setState(Wander);
        renewDecision();
        return;
    }
    if (exhausted()) {
        setState(GoHome);
        return;
    }
    const float d = distanceTo(target, true, true);
    enemyDistance = d;
    if (d < BiteDistance) {
        if (isFacing(target, Facing)) {
            if (canSee(target)) {
                // Picks one of the clips 915 to 917. onAnimContact() later raises DeliverAttack,
                // so the strike falls when the jaws meet and not when the clip starts.
                const int bite = 915 + randomInRange(0, 2);
                // The speed is divided by the scale, so a spider of scale 2 bites at half speed.
                if (lastAnimation != bite)
                    playCounted(bite, 0, 150, 1.0f / scaleOf());
            } else {
                setState(GoHome);
            }
            return;
        }
        turnToward(target);
    }
    const std::uint32_t now = beast::now();
    // A new approach is ordered only every 500 to 2000 ticks, not on each step. A close target
    // that is not yet faced gets both the turn and, when due, the approach.
    if (tickPassed(now, actionTime)) {
        if (canSee(target))
            approachTarget(target, 0.0f, 0, false, false);
        else
            setState(GoHome);
        actionTime = now + static_cast<std::uint32_t>(randomInRange(500, 2000));
    }
}

void GiantSpiderCombatant::goHome()
{
    if (exhausted() || !scanThrottled) {
        // With scanThrottled at 0, neither wandering nor pursuit turns back at the leash, so the
        // spider is not sent home again at once.
        scanThrottled = 0;
        setState(Wander);
    }
    if (horizontalDistance(controllerPosition(), homePosition) <= 20.0f)
        setState(Wander);
    moveToPoint(homePosition, -1.0f, 0, false, true);
}

// A false result ends the walk in progress. Besides answering, it turns an attacker home past the
// leash and turns a homebound spider back to attack, clearing the controller's commands each time
// so that the old path is dropped.
bool GiantSpiderCombatant::shouldPursue(const Combatant* /*target*/) const
{
    // The walk asks through a const hook; the leash and the return change the spider's state.
    auto* self = const_cast<GiantSpiderCombatant*>(this);
    QOMovementCon* c = controller();
    if (has(HaltPathFind)) {
        self->drop(HaltPathFind);
        if (c)
            c->resetCommands(false);
        return false;
    }
    // The leash does not apply while the holding web exists, so the spider does not leave prey it
    // has caught.
    if (state == Attack && horizontalDistance(controllerPosition(), homePosition) > homeLeash && !web.get() &&
        scanThrottled) {
        self->setState(GoHome);
        if (c)
            c->resetCommands(false);
        playCreatureSound(CreatureSound::Attack);
        if (lastAnimation != LeashAnimation)
            self->playCounted(LeashAnimation, 0, 150, 1.0f / scaleOf());
        return false;
    }
    // An enemy that enters the web or attack range draws the spider back wherever it stands. One
    // that merely approaches must be within the leash of home: with a leash of 667, an enemy 700
    // from home is ignored.
    if (state == GoHome &&
        (has(EnemyEnteredWebRng) || has(EnemyEnteredAttackRng) ||
         (has(EnemyApproaching) && horizontalDistance(lastEnemyPosition, homePosition) <= homeLeash))) {
        if (c)
            c->resetCommands(false);
        self->setState(Attack);
        return false;
    }
    return true;
}

void GiantSpiderCombatant::hitReaction(int hitDirection)
{
    const int animation = hitDirection == 2 ? 922 : hitDirection == 3 ? 923 : 921;
    if (lastAnimation != animation)
        playCounted(animation, 0, 150, 1.0f / scaleOf());
}

void GiantSpiderCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind,
                                     int bleed)
{
    Combatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
    playCreatureSound(CreatureSound::GetHit);
    // A dying spider still plays the sound but must not leave the Die state or start a reaction
    // clip over its death clip.
    if (state == Die)
        return;
    if (state != Attack) {
        setState(Attack);
        // A walk begun for another state is ended through the flag, which shouldPursue() consumes
        // when the walk next asks.
        if (isPathing())
            raise(HaltPathFind);
    }
    // During a counted clip about half the hits show no reaction, so a stream of blows does not
    // always break into a bite or a shot.
    if (pendingAnimations != 0 && randomInRange(0, 1) != 0)
        return;
    if (has(Frozen)) {
        if (QOMovementCon* c = controller())
            c->resume();
        drop(Frozen);
    }
    hitReaction(hitDirection);
}

void GiantSpiderCombatant::onAnimContact(int animation, int marker)
{
    // A bite counts only at its own marker, while any marker of the web clip fires the web.
    if (animation >= 915 && animation <= 917 && marker == BiteMarker)
        raise(DeliverAttack);
    else if (animation == WebAnimation)
        raise(ShootWebNow);
}

void GiantSpiderCombatant::onAnimEnd(int animation)
{
    const bool counted = (animation >= 915 && animation <= 917) || (animation >= 921 && animation <= 923) ||
                         animation == WebAnimation;
    // Clips that were not counted, such as the death clips 919 and 920, must not lower the count,
    // or the override would end too early.
    if (!counted || pendingAnimations <= 0)
        return;
    // Clips may overlap: a hit reaction during a bite makes the count 2, and the override lasts
    // until both have ended.
    if (--pendingAnimations == 0)
        if (QOMovementCon* c = controller())
            c->endAnimationOverride();
    // If a newer clip has started since, its number stays, so the end of the older one does not
    // allow a repeat.
    if (animation == lastAnimation)
        lastAnimation = -1;
}

void GiantSpiderCombatant::onMoveCollision(int /*value1*/, int /*value2*/)
{
    raise(HitWall);
}

void GiantSpiderCombatant::die()
{
    // The prey must go free first, since a dead spider may not run the steps that time the
    // release.
    releasePrey(true);
    if (QOMovementCon* c = controller()) {
        c->resetCommands(false);
        c->hideShadow();
        // This override is not counted in pendingAnimations, so onAnimEnd() does not end it when
        // the death clip finishes.
        c->beginAnimationOverride();
    }
    playAnimation(randomInRange(0, 1) == 1 ? 919 : 920, 150, 0, 1.0f, -1);
    playCreatureSound(CreatureSound::DeathNormal);
    setState(Die);
    beast::fadeCorpse(*this);
    scatterRemains(Vector3());
    Combatant::die();
}
