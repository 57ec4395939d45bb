// The message box: its four button sets (keys, pressing and releasing, the answer given to its
// callback), clicks through its transparent corners, and the button pictures it draws for each
// state and language.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "core/BitmapHeader.h"
#include "core/Canvas.h"
#include "core/DataFileNames.h"
#include "motion/animation/FrameCallbackTable.h"
#include "tests/Gumps/TestFonts.h"
#include "tools/PanelArt.h"
#include "ui/MessageGump.h"

namespace {

// A root for the boxes to open in, with button and background pictures from PanelArt in place of
// data files. The display depth, bitmap source and language index are global, and the last two are
// put back afterwards.
struct MessageBoxes : ::testing::Test {
    MessageBoxes()
    {
        gumps::displayBits = 8;
        const auto art = PanelArt::bitmaps();
        // The pictures are captured by value because the source is used long after this
        // constructor has returned. An unknown number gives an empty bitmap.
        gumps::setBitmapSource([art](int number) {
            const auto found = art.find(number);
            return found == art.end() ? std::vector<std::uint8_t>{} : found->second;
        });
        root = new Gump;
        root->rect = Rect{0, 0, 640, 480};
        root->surface.mode = 0;
        dispatcher.pushGump(root);
    }
    ~MessageBoxes() override
    {
        dispatcher.removeAllRoots();
        gumps::setBitmapSource(nullptr);
        // The drawing test leaves the language at 2, which would change the pictures in later
        // tests.
        languageIndex = 0;
    }
    static GumpEvent key(int code)
    {
        GumpEvent event(GumpEvent::Key, 0, 0, code, nullptr, nullptr, 0);
        event.modifiers = GumpEvent::Press;
        return event;
    }
    // A mouse event at (x, y) relative to the box.
    static GumpEvent mouse(const MessageGump* box, std::uint32_t type, int x, int y)
    {
        return GumpEvent(type, box->rect.left + x, box->rect.top + y, 0, nullptr, nullptr, 0);
    }
    bool isOpen(const Gump* gump) const { return root->children.contains(gump); }
    // Draws the box into its own surface, without a pass of the dispatcher.
    void render(MessageGump* box) { box->surface.render(*box); }

    testfonts::Installed fonts;
    GumpDispatcher dispatcher;
    Gump* root = nullptr;
};

// Kept outside the tests so that the callback, a lambda that captures nothing, can reach it.
std::vector<int> answers;

TEST_F(MessageBoxes, TheButtonSetsTakeTheirKeysAndTheirButtonsAnswerTheCallback)
{
    // The boxes below are given this same number, 32, and their answers arrive through this entry.
    FrameCallbackTable::set(32, FrameCallbackEntry{nullptr, nullptr, nullptr, [](int result) { answers.push_back(result); }});
    struct Case {
        bool cancel, confirm;
        bool enterCloses, escapeCloses;
        int cancelLeft, confirmLeft;
    };
    // Two buttons stand at 35 and 100, a single one at 68 whichever it is, and an absent one has
    // its left edge at 0.
    const Case cases[] = {
        {true, true, true, true, 35, 100},
        {false, true, true, false, 0, 68},
        {true, false, false, true, 68, 0},
        {false, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.cancel ? "cancel " : "") + (c.confirm ? "confirm" : "");
        // Enter is 13 and Escape 27. Each key gets a box of its own, because an accepted key
        // closes it.
        for (int code : {13, 27}) {
            answers.clear();
            auto* box = new MessageGump(root, "Overwrite?", 32, c.cancel, c.confirm);
            EXPECT_EQ(box->cancelRect().left, c.cancelLeft) << name;
            EXPECT_EQ(box->confirmRect().left, c.confirmLeft) << name;
            GumpEvent press = key(code);
            const bool closes = code == 13 ? c.enterCloses : c.escapeCloses;
            EXPECT_EQ(box->acceptsKey(&press), closes) << name << " key " << code;
            if (box->acceptsKey(&press))
                box->onKey(&press);
            // The box may be closed by now, so it is only looked up by its address and not read
            // unless it is still open.
            EXPECT_EQ(isOpen(box), !closes) << name << " key " << code;
            if (isOpen(box))
                box->close();
            dispatcher.run();
            // Each box answers exactly once. Only an accepted Enter gives 1; Escape and a plain
            // close() both give 0, as when a box with only a confirm button refuses Escape and is
            // closed by the line above.
            EXPECT_EQ(answers, std::vector<int>{closes && code == 13 ? 1 : 0}) << name << " key " << code;
        }
    }

    // Pressing confirm, leaving it and letting go closes with 0; released over it, with 1.
    answers.clear();
    auto* box = new MessageGump(root, "Quit?", 32, true, true);
    // The point (110, 80) is on the confirm button and (60, 80) on the cancel button. A button's
    // state is 0 at rest, 1 under the pointer and 2 when held down.
    GumpEvent down = mouse(box, GumpEvent::LeftDown, 110, 80);
    EXPECT_EQ(box->onMouse(&down), 1);
    EXPECT_EQ(box->confirmState(), 2);
    GumpEvent away = mouse(box, GumpEvent::Move, 60, 80);
    box->onMouse(&away);
    EXPECT_EQ(box->confirmState(), 0);
    EXPECT_EQ(box->cancelState(), 0) << "the cancel button is not hovered while confirm is held";
    GumpEvent back = mouse(box, GumpEvent::Move, 110, 80);
    box->onMouse(&back);
    EXPECT_EQ(box->confirmState(), 2);
    box->onMouse(&away);
    GumpEvent up = mouse(box, GumpEvent::LeftUp, 60, 80);
    EXPECT_EQ(box->onMouse(&up), 1);
    EXPECT_FALSE(isOpen(box));
    box = new MessageGump(root, "Quit?", 32, true, true);
    // This event was built from the first box's position. It fits the second one because both open
    // at the same place.
    box->onMouse(&down);
    GumpEvent over = mouse(box, GumpEvent::LeftUp, 110, 80);
    box->onMouse(&over);
    dispatcher.run();
    EXPECT_EQ(answers, (std::vector<int>{0, 1}));
    // Empties the entry so that no later box can call back into this test.
    FrameCallbackTable::set(32, FrameCallbackEntry{});
}

TEST_F(MessageBoxes, TransparentCornersLetClicksThroughAndBoxesOpenAtTheSamePlace)
{
    MessageGump* box = showMessage("Error while saving game.");
    MessageGump* second = showMessage("Error reading save game.");
    ASSERT_TRUE(box && second);
    EXPECT_EQ(box->rect.left, 230);
    EXPECT_EQ(box->rect.top, 100);
    EXPECT_EQ(second->rect.left, 230);
    EXPECT_EQ(box->width(), PanelArt::BackgroundWidth);
    // Until something is drawn there are no pixels to look at, and the box counts as solid.
    // Afterwards a point outside it, such as x = -3, counts as clear.
    EXPECT_FALSE(box->isClearAt(1, 1)) << "not before the first draw";
    render(box);
    EXPECT_TRUE(box->isClearAt(1, 1));
    EXPECT_TRUE(box->isClearAt(-3, 50));
    EXPECT_FALSE(box->isClearAt(90, 50));
    GumpEvent corner = mouse(box, GumpEvent::LeftDown, 1, 1);
    // 0 means the click was not taken, so it can go on to what lies beneath, and no drag has
    // begun.
    EXPECT_EQ(box->onMouse(&corner), 0);
    EXPECT_FALSE(box->isBeingDragged());
    // An OK box takes Enter only.
    GumpEvent escape = key(27);
    EXPECT_FALSE(box->acceptsKey(&escape));
}

TEST_F(MessageBoxes, TheButtonsAreDrawnFromTheirBitmapsByStateAndLanguage)
{
    auto* box = new MessageGump(root, "Delete?", 0, true, true);
    // Copies a rectangle of an 8-bit canvas row by row, using its pitch. Nothing is clipped, so
    // the rectangle must lie inside the canvas.
    const auto pixelsOf = [](const Canvas& canvas, int x0, int y0, int w, int h) {
        std::vector<std::uint8_t> out;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                out.push_back(static_cast<const std::uint8_t*>(canvas.pixels)[y * canvas.pitch + x]);
        return out;
    };
    // The expected picture: the button drawn alone over colour 254. A pixel that the sprite leaves
    // untouched stays 254 and would differ from the box's background there, unless that is 254
    // too.
    const auto bitmapPixels = [&](int number) {
        const std::vector<std::uint8_t> bytes = gumps::readBitmap(number);
        Canvas alone;
        alone.create(PanelArt::ButtonWidth, PanelArt::ButtonHeight, 8, nullptr, 0);
        alone.clear(254);
        alone.drawSprite(BitmapHeader::findFrame(bytes, 0), 0, 0);
        return pixelsOf(alone, 0, 0, PanelArt::ButtonWidth, PanelArt::ButtonHeight);
    };
    // The pressed state has to come last, since the button is never released and would stay held
    // for any state after it.
    const struct {
        int x, y;             // pointer, relative to the box
        bool pressed;
        int confirmState;
    } states[] = {{10, 50, false, 0}, {110, 80, false, 1}, {110, 80, true, 2}};
    for (int language = 0; language < 3; ++language) {
        // From the second round on, the box was made while the previous language was still set, so
        // the pictures have to be chosen when it is drawn, not when it is made.
        languageIndex = language;
        for (const auto& s : states) {
            GumpEvent move = mouse(box, GumpEvent::Move, s.x, s.y);
            box->onMouse(&move);
            if (s.pressed) {
                GumpEvent down = mouse(box, GumpEvent::LeftDown, s.x, s.y);
                box->onMouse(&down);
            }
            ASSERT_EQ(box->confirmState(), s.confirmState);
            render(box);
            const Canvas& drawn = *box->surface.canvas();
            const Rect& at = box->confirmRect();
            EXPECT_EQ(pixelsOf(drawn, at.left, at.top, PanelArt::ButtonWidth, PanelArt::ButtonHeight),
                      bitmapPixels(MessageGump::buttonBitmap(MessageGump::Confirm, s.confirmState, language)))
                << "language " << language << " state " << s.confirmState;
            // None of the pointer positions touches the cancel button, so it is expected at rest
            // in all three states. Both buttons share the same top.
            EXPECT_EQ(pixelsOf(drawn, box->cancelRect().left, at.top, PanelArt::ButtonWidth, PanelArt::ButtonHeight),
                      bitmapPixels(MessageGump::buttonBitmap(MessageGump::Cancel, 0, language)))
                << "language " << language;
        }
        GumpEvent up = mouse(box, GumpEvent::Move, 10, 50);
        box->onMouse(&up);
        // Confirm is still held from the last state, so the box is replaced and the next language
        // starts with fresh buttons.
        box->close();
        dispatcher.run();
        box = new MessageGump(root, "Delete?", 0, true, true);
    }
    // Guards the loop above: if two languages shared one number, it could not tell their pictures
    // apart.
    EXPECT_NE(MessageGump::buttonBitmap(MessageGump::Confirm, 0, 0), MessageGump::buttonBitmap(MessageGump::Confirm, 0, 1));
}

} // namespace
