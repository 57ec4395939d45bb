// Text over items: speech lines paged by clicks, Enter and notifications and closed by their
// notifier; reply choices; typed answers. What they hand back outlives them.

#include "tests/ui/ItemGumpFixture.h"

#include <string>

#include "Gumps/ChoiceListGump.h"
#include "Gumps/TextGump.h"
#include "core/CrashBox.h"
#include "npc/NPCRecord.h"
#include "scene/CameraController.h"
#include "scene/ViewState.h"
#include "ui/ConversationTextGump.h"
#include "ui/SpeechTextGump.h"
#include "ui/TextEntryGump.h"
#include "usecode/ScriptedCamera.h"
#include "usecode/ScriptedCameraHooks.h"

namespace {

using SpeechGumps = itemgumps::Fixture;

// By default the key goes down; passing 0 as modifiers makes the event a release.
GumpEvent key(int code, std::uint32_t modifiers = GumpEvent::Press)
{
    GumpEvent event(GumpEvent::Key, 0, 0, code, nullptr, nullptr, 0);
    event.modifiers = modifiers;
    return event;
}

// About three 200-pixel pages of words in the test font.
std::string longLine()
{
    // The text has no line feeds, so its pages come from word wrapping alone.
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "word ";
    return text;
}

TEST_F(SpeechGumps, ALongLinePagesOnClickEnterAndNotificationAndClosesAfterItsLastPage)
{
    Item* sign = itemAt(2000, 0, 1000);
    const std::string text = longLine();
    SpeechTextGump* speech = openItemSpeech(sign, text.c_str(), 5, true);
    ASSERT_NE(speech, nullptr);
    ASSERT_GE(speech->pageCount(), 3);
    EXPECT_LE(speech->height(), 202);
    const int pages = speech->pageCount();

    // No frame runs in this test, so the notifier's time cannot turn or close a page; each step
    // comes from an event sent here.
    GumpEvent click(GumpEvent::LeftUp, 0, 0, 0, nullptr, speech, 0);
    EXPECT_EQ(speech->onMouse(&click), 1);
    EXPECT_EQ(speech->page(), 1);
    GumpEvent enter = key(13);
    EXPECT_EQ(speech->onKey(&enter), 1);
    EXPECT_EQ(speech->page(), 2);
    GumpEvent released = key(13, 0);
    EXPECT_EQ(speech->onKey(&released), 0) << "a release does not page";
    GumpEvent other = key('A');
    EXPECT_EQ(speech->onKey(&other), 0);
    GumpEvent note(GumpEvent::Notify, 0, 0, 7, nullptr, speech, 0);
    // The click and Enter have already reached page 2, so with three pages a single notification
    // closes the line; with four, the first shows page 3 and the second closes. The check comes
    // before each call because a closed line must not be used again.
    for (int page = 2; page < pages; ++page) {
        ASSERT_TRUE(isOpen(speech));
        speech->onActivate(&note);
    }
    EXPECT_FALSE(isOpen(speech)) << "the step after the last page closes it";
}

TEST_F(SpeechGumps, TheNotifierClosesTheLineAfterItsTimeAndEachPageRestartsIt)
{
    std::vector<std::string> log;
    // The sink holds a reference to the local log, so the previous sink has to be put back before
    // the test returns.
    const LogSink previous = setLogSink([&log](const char* text) { log.emplace_back(text); });
    Item* sign = itemAt(2000, 0, 1000);
    const std::string text = longLine();
    SpeechTextGump* speech = openItemSpeech(sign, text.c_str(), 5, true);
    // Four of the five seconds pass before the page is turned. Four more make eight since the
    // opening, which the line survives only if advance() began the time anew; the last two frames
    // take the second page past its own five.
    for (int i = 0; i < 4; ++i)
        frame(1000);
    speech->advance();
    for (int i = 0; i < 4; ++i)
        frame(1000);
    EXPECT_TRUE(isOpen(speech)) << "the second page has its own five seconds";
    frame(1000);
    frame(1000);
    EXPECT_FALSE(isOpen(speech));
    setLogSink(previous);
    // The whole text is logged once at opening and not again for its second page, so opening and
    // closing leave two entries.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "speech: " + text + "\n");
    EXPECT_EQ(log[1], "speech closed\n");

    // A second message over the same item replaces the first.
    SpeechTextGump* first = openItemSpeech(sign, "One.", 2, true);
    SpeechTextGump* second = openItemSpeech(sign, "Two.", 2, true);
    EXPECT_FALSE(isOpen(first));
    EXPECT_EQ(findItemGump(root, sign), second);
}

TEST_F(SpeechGumps, EnterIsLeftToARunningScriptedCameraWhileTheAvatarIsFree)
{
    // The hook's lambda captures nothing, so the camera it returns needs static storage.
    static CameraController* camera = nullptr;
    CameraController controller(&view);
    ViewState state;
    controller.setViewState(&state);
    camera = &controller;
    ScriptedCameraHooks& hooks = ScriptedCameraHooks::get();
    // The hooks are shared by the whole program: this is a copy to put back at the end, while the
    // reference above changes the real ones.
    const ScriptedCameraHooks saved = hooks;
    hooks = ScriptedCameraHooks();
    hooks.camera = [] { return camera; };
    // The test keeps no pointer to the scripted camera; running() shows that it is active, and the
    // controller deletes it at the end.
    new ScriptedCamera(&view, 0, 0, 0, 0.0f, 0.0f, 400.0f, 5000, ScriptedCamera::Hold, nullptr);
    ASSERT_NE(ScriptedCamera::running(), nullptr);

    Item* sign = itemAt(2000, 0, 1000);
    const std::string text = longLine();
    SpeechTextGump* speech = openItemSpeech(sign, text.c_str(), 5, true);
    GumpEvent enter = key(13);
    // A result of 0 leaves the key unused, and the page stays at 0. Once the avatar is held by a
    // script, the same event turns the page although the camera is still there.
    EXPECT_EQ(speech->onKey(&enter), 0);
    EXPECT_EQ(speech->page(), 0);
    npcTable[0].setScriptHeld();
    EXPECT_EQ(speech->onKey(&enter), 1);
    EXPECT_EQ(speech->page(), 1);
    // The NPC table outlives this test, so the hold is taken off again.
    npcTable[0].clearScriptHeld();

    // The camera goes while its controller and the test's hooks are still in place.
    controller.deleteScriptedCamera();
    hooks = saved;
}

TEST_F(SpeechGumps, NumberKeysAndClicksChooseARepliesAndTheAnswerOutlivesTheGump)
{
    Item* speaker = itemAt(20, 0, 1000);
    const char* choices[] = {"Yes.", "No."};
    auto* gump = ItemAnchoredGump::open<ConversationTextGump>(speaker, "Well?", choices, 2, 100000, 4);
    ASSERT_NE(gump, nullptr);
    EXPECT_EQ(ConversationTextGump::findOpen(), gump) << "a script's choose finds the open box";
    // The answer is shared, so it is taken while the gump is open and read after the gump has
    // gone.
    const std::shared_ptr<GumpAnswer> answer = gump->answer();
    // With two replies, 3 chooses nothing and the box stays open. Key 2 gives choice 1, as choices
    // count from 0.
    GumpEvent three = key('3');
    EXPECT_EQ(gump->onKey(&three), 0);
    EXPECT_TRUE(isOpen(gump));
    GumpEvent two = key('2', 0);
    EXPECT_EQ(gump->onKey(&two), 1) << "up or down alike";
    EXPECT_FALSE(isOpen(gump));
    EXPECT_EQ(ConversationTextGump::findOpen(), nullptr) << "a chosen box is no longer offered";
    dispatcher.run();
    EXPECT_TRUE(answer->closed);
    EXPECT_EQ(answer->choice, 1);

    // A click on the first choice goes through the list's notification.
    gump = ItemAnchoredGump::open<ConversationTextGump>(speaker, nullptr, choices, 2, 100000, 4);
    const std::shared_ptr<GumpAnswer> clicked = gump->answer();
    ChoiceListGump* list = gump->choiceList();
    // The list's rectangle is relative to the gump, so both tops are added to reach a point 10
    // pixels down the list, on its first reply.
    GumpEvent release(GumpEvent::LeftUp, gump->rect.left + 5, gump->rect.top + list->rect.top + 10, 0, nullptr, gump, 0);
    EXPECT_EQ(gump->onMouse(&release), 1);
    // The choice arrives as a queued notification, so the answer is checked only after the
    // dispatcher has run.
    dispatcher.run();
    EXPECT_TRUE(clicked->closed);
    EXPECT_EQ(clicked->choice, 0);
    EXPECT_FALSE(isOpen(gump));
}

TEST_F(SpeechGumps, ATextEntryStopsAtItsLimitAndClosesOnEnterWithItsText)
{
    Item* altar = itemAt(2000, 0, 1000);
    auto* entry = ItemAnchoredGump::open<TextEntryGump>(altar, "Enter the word.", 16, 128, 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(TextGump::focused(), entry->field());
    const std::shared_ptr<GumpAnswer> answer = entry->answer();
    // Twenty letters are sent to a field limited to 16; the last four are dropped and the text
    // stays as it was.
    for (int i = 0; i < 20; ++i) {
        GumpEvent letter = key('A');
        entry->onKey(&letter);
    }
    EXPECT_EQ(std::string(entry->text()), std::string(16, 'A'));
    GumpEvent enter = key(13);
    entry->onKey(&enter);
    dispatcher.run();
    EXPECT_FALSE(isOpen(entry));
    // The entry is closed after the first run, and the answer is checked only after this second
    // one. The text is then read from the answer, not from the entry.
    dispatcher.run();
    EXPECT_TRUE(answer->closed);
    EXPECT_EQ(answer->text, std::string(16, 'A'));

    // An asker that ends first closes its gump; the answer stays readable.
    auto* abandoned = ItemAnchoredGump::open<TextEntryGump>(altar, nullptr, 128, 128, 4);
    const std::shared_ptr<GumpAnswer> left = abandoned->answer();
    left->cancel();
    EXPECT_FALSE(isOpen(abandoned));
    dispatcher.run();
    EXPECT_TRUE(left->closed);
    // The answer lets go of its gump, so whoever still holds it cannot reach a closed one through
    // it.
    EXPECT_EQ(left->gump, nullptr);
}

} // namespace
