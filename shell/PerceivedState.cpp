/*
 * Describes what a player would see and hear at one moment as lists of text lines, and reports how
 * two such moments differ. capture calls one function per aspect, each of which reads the live
 * game objects and formats them; differences then pairs the aspects by name and lets compare work
 * out the missing and the new lines. Since only text is compared, a detail counts as changed just
 * when its printed form changes, so the rounding in each format sets how fine the comparison is.
 */
#include "shell/PerceivedState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <iterator>
#include <memory>
#include <typeinfo>

#include "Gumps/Gump.h"
#include "Gumps/GumpDispatcher.h"
#include "audio/SoundManager.h"
#include "core/ProcessTable.h"
#include "creatures/AvatarMovementCon.h"
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "motion/animation/AnimatedModel.h"
#include "motion/animation/QOAnimCon.h"
#include "npc/AvatarControl.h"
#include "npc/CombatSystem.h"
#include "scene/LightManager.h"
#include "scene/LightSource.h"
#include "shell/GameApp.h"
#include "shell/RoundTripExceptions.h"
#include "ui/HudElement.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace {

using Lines = std::vector<std::string>;

// Text past 255 characters is cut off, so a difference beyond that point in a line would go
// unnoticed. Strings have to be passed as c_str(), since the arguments go on to snprintf.
template <class... Args>
std::string format(const char* pattern, Args... args)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// The demangled name is allocated with malloc, hence std::free as the deleter. If demangling
// fails, the raw type name is used, which still compares equal to itself.
std::string className(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : type.name();
}

// Every gump over the world, depth first in stacking order: its class, place, size, whether it is
// shown, and a bar element's flash.
void addWindows(const Gump& gump, int depth, int x, int y, Lines& lines)
{
    // A gump's rect is relative to its parent, so the parent's corner is added: a rect at 10, 20
    // inside a parent at 100, 50 prints as 110, 70. The children are then given this sum as their
    // origin.
    const int left = x + gump.rect.left;
    const int top = y + gump.rect.top;
    std::string line = format("%d %s at %d %d, %d x %d", depth, className(typeid(gump)).c_str(), left, top,
                              gump.width(), gump.height());
    if (!(gump.visibility() & Gump::Visible))
        line += ", hidden";
    if (const auto* element = dynamic_cast<const HudElement*>(&gump); element && element->isFlashing())
        line += format(", flashing at %d", element->flashRate());
    lines.push_back(line);
    // The children of a hidden gump are listed too, without a mark of their own unless they are
    // hidden themselves. The depth in front of each line makes a window that moved to another
    // level show up as a change.
    for (const Gump* child = gump.children.first(); child; child = GumpList::after(child))
        addWindows(*child, depth + 1, left, top, lines);
}

Lines windows()
{
    Lines lines;
    if (const Gump* top = gumpDispatcher ? gumpDispatcher->getTopGump() : nullptr)
        addWindows(*top, 0, 0, 0, lines);
    return lines;
}

Lines target()
{
    if (!combatSystem)
        return {};
    // The index is printed only while the target is locked, so a change of the index without a
    // lock makes no difference.
    return {combatSystem->targetLocked ? format("NPC %d locked", combatSystem->targetIndex) : std::string("none")};
}

// The player character's stance (its weapon and the walk set it moves with), its body's pose and its
// seat or bed.
Lines avatar()
{
    Lines lines;
    Item* body = gameApp ? gameApp->getAvatar() : nullptr;
    if (!Item::isLive(body))
        return {"no body"};
    if (const QOMovementCon* mover = QOMovementCon::controllerOf(ItemHandle(body))) {
        // Null when the body is moved by another kind of controller; the weapon figure is then 0.
        // Otherwise the && below reduces the stance to 0 or 1.
        const auto* own = dynamic_cast<const AvatarMovementCon*>(mover);
        const int travel = mover->getTravelType();
        lines.push_back(format("stance: weapon %d, travel %d, idle %d, forward %d, backward %d", own && own->weaponStance(),
                               travel, mover->travelAnimation(travel, QOMovementCon::IDLE),
                               mover->travelAnimation(travel, QOMovementCon::FORWARD),
                               mover->travelAnimation(travel, QOMovementCon::BACKWARD)));
    }
    // Where the body is drawn (its movement puts it between whole units), to a hundredth.
    const Vector3 drawn = body->getElementPosition();
    // Whole hundredths hide tiny float noise: 12.344 prints as 1234, and both 0.001 and -0.001
    // print as 0, where a decimal format could give "-0.00" for one of them.
    lines.push_back(format("drawn at %ld %ld %ld (hundredths)", std::lround(drawn.x * 100.0f),
                           std::lround(drawn.y * 100.0f), std::lround(drawn.z * 100.0f)));
    // The body's pose: each of its own nodes' orientation, and the place of a node the pose moved
    // off its bind position (the pelvis a jump lifts), to a hundredth.
    for (Process* process = firstProcess(-1); process; process = nextProcess()) {
        // nextProcess takes no argument, so the place in the walk is kept outside this function;
        // starting another walk inside the loop would disturb it.
        const auto* controller = dynamic_cast<const QOAnimCon*>(process);
        // The model stays null for a process that is no animation controller or that animates
        // another item, and the node loop then does not run.
        const AnimatedModel* model = controller && controller->getModelItem() == body ? controller->getModel() : nullptr;
        for (int node = 0; model && node < model->nodeCount(); ++node)
            if (model->instance(node) == 0) {
                const Quaternion q = model->orientation(node);
                auto hundredths = [](float value) { return static_cast<long>(std::lround(value * 100.0f)); };
                lines.push_back(format("pose: bone %d turned %ld %ld %ld %ld (hundredths)", model->bone(node),
                                       hundredths(q.w), hundredths(q.x), hundredths(q.y), hundredths(q.z)));
                const Vector3 at = model->position(node);
                const Vector3 bind = model->bindPosition(node);
                // Compared after rounding, so a node moved by less than the printed precision adds
                // no line that would look the same as its bind position.
                if (hundredths(at.x) != hundredths(bind.x) || hundredths(at.y) != hundredths(bind.y)
                    || hundredths(at.z) != hundredths(bind.z))
                    lines.push_back(format("pose: bone %d placed at %ld %ld %ld (hundredths)", model->bone(node),
                                           hundredths(at.x), hundredths(at.y), hundredths(at.z)));
            }
        // The first controller with a model for the body is enough; going on could list the same
        // bones twice.
        if (model)
            break;
    }
    if (avatarControl)
        lines.push_back(format("seat %d, bed %d", avatarControl->seatState, avatarControl->bedState));
    return lines;
}

// The processes by class name (their pids and order aside).
Lines processes()
{
    Lines lines;
    // Terminated processes may still be in the table, so they are left out by their flag. Two
    // processes of one class give two equal lines, and so a change in their number is noticed.
    for (Process* process = firstProcess(-1); process; process = nextProcess())
        if (!process->hasFlag(Process::FlagTerminated))
            lines.push_back(process->getName());
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The live particles: the effect's item type, the scale it is shown at and its light.
Lines effects()
{
    Lines lines;
    for (int i = 0; i < Poof::tableCount(); ++i) {
        const PoofEmitter* emitter = Poof::tableSlot(i);
        if (!emitter || !emitter->active)
            continue;
        Item* item = emitter->item.get();
        // An effect whose item is gone is still listed, with type -1 and no scale.
        std::string line = format("effect %d type %d", emitter->getEffectId(), Item::isLive(item) ? item->type() : -1);
        if (Item::isLive(item)) {
            const Vector3 scale = item->getScale();
            line += format(" scale %.3f %.3f %.3f", scale.x, scale.y, scale.z);
        }
        if (emitter->hangsOnBone())
            line += format(" on node %d", emitter->attachNode);
        if (emitter->light)
            line += " lit";
        lines.push_back(line);
    }
    // Sorted so that the table slot an effect happens to occupy does not count as a difference.
    std::sort(lines.begin(), lines.end());
    return lines;
}

Lines lights()
{
    Lines lines;
    if (!lightManager)
        return lines;
    // Both lists go into one sorted result, so a light that only moved from one list to the other
    // is no change.
    for (const auto* list : {&lightManager->ambientList(), &lightManager->pointList()})
        for (const LightListEntry& entry : *list) {
            const LightSource* light = entry.light;
            if (!light)
                continue;
            const Vector3& at = light->getPosition();
            const std::uint8_t* colour = light->getBaseColour();
            lines.push_back(format("at %.0f %.0f %.0f, colour %d %d %d, radius %.1f, falloff %.2f", at.x, at.y, at.z,
                                   colour[0], colour[1], colour[2], light->getRadius(), light->getFalloff()));
        }
    std::sort(lines.begin(), lines.end());
    return lines;
}

Lines music()
{
    Lines lines;
    if (!soundManager)
        return lines;
    // A node that is to be removed once faded is left out, as it is already on its way out. The
    // list is not sorted, so the order of the nodes is kept for compare.
    for (const auto& node : soundManager->musicNodes())
        if (node && !node->removeWhenFaded)
            lines.push_back(format("%d priority %d entry %d", node->id, node->priority, node->entry));
    return lines;
}

// The looping sounds at items and at places (what plays, not where in its sample).
Lines loops()
{
    Lines lines;
    if (!soundManager)
        return lines;
    // An association can be null, temporary or tied to an item that is gone; none of these is
    // listed. Sounds at places count only when they loop, because a single sound would be over at
    // some later moment anyway.
    for (const auto& association : soundManager->associations()) {
        Item* item = association ? association->item.get() : nullptr;
        if (association && !association->temporary && Item::isLive(item))
            lines.push_back(format("item %d template %d", item->type(), association->associationTemplateId));
    }
    for (const auto& sound : soundManager->positionalSounds())
        if (sound && sound->loop)
            lines.push_back(format("sample %d at %.0f %.0f %.0f", sound->sample, sound->position.x, sound->position.y,
                                   sound->position.z));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// What the later list lacks and what it has more, as lines of the aspect; the order when only it
// changed.
std::string compare(const std::string& aspect, const Lines& before, const Lines& after)
{
    Lines gone, added;
    // set_difference needs sorted input, so copies are sorted and the originals keep their order
    // for the test further down. Equal lines are counted: two of a line before and one after leave
    // one in gone.
    Lines sortedBefore = before, sortedAfter = after;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    std::set_difference(sortedBefore.begin(), sortedBefore.end(), sortedAfter.begin(), sortedAfter.end(),
                        std::back_inserter(gone));
    std::set_difference(sortedAfter.begin(), sortedAfter.end(), sortedBefore.begin(), sortedBefore.end(),
                        std::back_inserter(added));
    // Runs ahead of the test for empty lists, so that a line it takes out of either list is not
    // reported.
    RoundTripExceptions::dropExpected(aspect, gone, added);
    // With no line gone or new, the order is all that can be reported, and only for an aspect
    // where orderMatters says so. An empty string tells the caller that there is no difference.
    if (gone.empty() && added.empty())
        return before == after || !RoundTripExceptions::orderMatters(aspect) ? "" : aspect + ": the order changed";
    std::string text = aspect + ":";
    auto list = [&text](const Lines& lines, const char* what) {
        // Keeps a report short: of six lines gone, four are quoted, followed by "and 2 more gone".
        constexpr std::size_t Shown = 4;
        for (std::size_t i = 0; i < lines.size() && i < Shown; ++i)
            text += " [" + lines[i] + "] " + what + ";";
        if (lines.size() > Shown)
            text += " and " + std::to_string(lines.size() - Shown) + " more " + what + ";";
    };
    list(gone, "gone");
    list(added, "new");
    // At least one of the lists was not empty, so the text ends in a semicolon, which is dropped
    // here.
    text.pop_back();
    return text;
}

} // namespace

PerceivedState PerceivedState::capture()
{
    // The keys are more than labels: they start the reported lines and are handed to
    // RoundTripExceptions as the aspect, so renaming one can change which exceptions apply to it.
    PerceivedState state;
    state.aspects["windows"] = windows();
    state.aspects["target"] = target();
    state.aspects["avatar"] = avatar();
    state.aspects["processes"] = processes();
    state.aspects["effects"] = effects();
    state.aspects["lights"] = lights();
    state.aspects["music"] = music();
    state.aspects["looping sounds"] = loops();
    return state;
}

std::vector<std::string> PerceivedState::differences(const PerceivedState& later) const
{
    std::vector<std::string> lines;
    // Walks this state's aspects only. One that the later state lacks is compared with an empty
    // list, so its lines are reported as gone; two captured states have the same eight keys, and
    // there this does not arise.
    for (const auto& [aspect, before] : aspects) {
        const auto found = later.aspects.find(aspect);
        const std::string line = compare(aspect, before, found == later.aspects.end() ? Lines{} : found->second);
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}
