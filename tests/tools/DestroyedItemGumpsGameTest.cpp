// In q7, an item destroyed while a gump is bound to it (here through its handle, neither by
// usecode nor from a container window) takes the gump with it.

#include "Gumps/Gump.h"
#include "shell/GameApp.h"
#include "shell/ScriptTargets.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "ui/ItemAnchoredGump.h"
#include "ui/SpeechTextGump.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemHandle.h"

#include <gtest/gtest.h>

namespace {

class DestroyedItemGumps : public SampleGame {};

// Whether gump is still a child of root (gump is never dereferenced).
bool stillChildOf(Gump* root, const Gump* gump)
{
    for (Gump* child = root ? root->children.first() : nullptr; child; child = GumpList::after(child))
        if (child == gump)
            return true;
    return false;
}

} // namespace

TEST_F(DestroyedItemGumps, ATextOverAnItemClosesWhenTheItemIsDestroyed)
{
    // Scenery of the sample world, made beside the player character.
    constexpr int sceneryType = 5288;
    const Gump* text = nullptr;
    bool openBefore = false, boundFlag = false, openAfter = true;
    testsupport::runGameFrames(
        [&](int) {
            Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
            if (!ScriptTargets::playerInWorld() || !Item::isLive(avatar))
                return true;
            WorldPoint at = avatar->getWorldPosition();
            at.x += 100;
            ItemHandle made = createItemOfType(sceneryType, at, 0);
            if (!Item::isLive(made.get()))
                return false;
            text = ItemAnchoredGump::open<SpeechTextGump>(made.get(), "Mind the step.", 0, true, 1);
            openBefore = stillChildOf(ItemAnchoredGump::topRoot(), text);
            boundFlag = (made.get()->flags() & Item::flagGumpsBound) != 0;
            made.destroy();
            openAfter = stillChildOf(ItemAnchoredGump::topRoot(), text);
            return false;
        },
        3000);
    ASSERT_NE(text, nullptr) << "the item or its text was not made";
    ASSERT_TRUE(openBefore);
    ASSERT_TRUE(boundFlag) << "a bound gump marks its item";
    EXPECT_FALSE(openAfter) << "the text outlived its item";
}
