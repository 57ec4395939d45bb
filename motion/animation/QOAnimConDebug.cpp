// The animation controller's debug panel on the monochrome page.

#include "motion/animation/QOAnimCon.h"

#include <cstdarg>
#include <cstdio>

#include "core/MonoScreen.h"
#include "motion/animation/AnimationClip.h"
#include "motion/detail/TextLine.h"
#include "world/Item.h"

namespace {

// The local static is built on the first call and then shared by all controllers, so opening,
// closing and drawing act on one screen.
MonoScreen& page()
{
    static MonoScreen screen;
    return screen;
}

using textline::format;

// The id is padded to three characters, so clip 7 prints as "  7" and lines up with the dashes
// that stand for a state without a clip.
std::string animationOf(const AnimPlayState& state)
{
    return state.clip ? format("%3d", state.clip->animationId) : std::string("---");
}

// Appends four lines, or five with the blend line of a transition. The panel's total rests on
// this: 6 heading lines + 2 x 4 + 2 x 5 = 24.
void addState(std::vector<std::string>& lines, const char* title, const AnimPlayState& state, bool transition)
{
    lines.push_back(title);
    lines.push_back(format("  Anim: %s  Locked: %c  Rate: %6.3f", animationOf(state).c_str(),
                           state.locked ? 'Y' : 'N', state.speed));
    lines.push_back(format("  Length: %d  Time: %d", state.length, state.time));
    const AnimPlayState::Callback& contact = state.callbacks[CallbackContact];
    const AnimPlayState::Callback& end = state.callbacks[CallbackAnimEnd];
    lines.push_back(format("  Contact: %d %d  AnimEnd: %d %d", contact.first, contact.second, end.first, end.second));
    if (transition)
        lines.push_back(format("  Blend Rot: %d %8.6f  Trans: %d %8.6f", state.rotationLength, state.rotationWeight,
                               state.translationLength, state.translationWeight));
}

} // namespace

void QOAnimCon::openDebugPanel()
{
    if (!page().isOpen())
        page().open();
}

void QOAnimCon::closeDebugPanel()
{
    if (page().isOpen())
        page().close();
}

bool QOAnimCon::debugPanelOpen()
{
    return page().isOpen();
}

const MonoScreen& QOAnimCon::debugPage()
{
    return page();
}

// Builds the text from the current state without touching the page, so it also works while the
// panel is closed.
std::vector<std::string> QOAnimCon::debugPanel() const
{
    // The handle can yield null, in which case the item type is shown as -1.
    const Item* item = modelItem_.get();
    std::vector<std::string> lines = {
        "Animation Controller Info",
        format("Item Type: %d", item ? static_cast<int>(item->type()) : -1),
        format("Idle Animation: %d", getIdleAnimation()),
        format("Translation: x:%10.4f y:%10.4f z:%10.4f", rootMotion_.x, rootMotion_.y, rootMotion_.z),
        format("Apply Transforms: %s", applyTransforms_ ? "YES" : "NO "),
        format("Frame: %d", debugFrame_),
    };
    addState(lines, "Primary Upper", states_[PrimaryUpper], false);
    addState(lines, "Primary Lower", states_[PrimaryLower], false);
    addState(lines, "Transition Upper", states_[TransitionUpper], true);
    addState(lines, "Transition Lower", states_[TransitionLower], true);
    return lines;
}

void QOAnimCon::drawDebugPanel() const
{
    // The page is shared, so only the controller chosen for debugging may draw, or several would
    // overwrite each other. Testing first also spares the others from formatting 24 strings.
    if (!page().isOpen() || debugController_ != this)
        return;
    textline::drawPage(page(), debugPanel());
}
