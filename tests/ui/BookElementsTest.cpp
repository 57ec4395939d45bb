// The general page elements: the slider's mapping, drag and cancel with the volume it sets, radio
// siblings, the check box, section links and a label's own copy of its text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Gumps/GumpDispatcher.h"
#include "ui/BookCheckBox.h"
#include "ui/BookHost.h"
#include "ui/BookLabel.h"
#include "ui/BookPlaces.h"
#include "ui/BookRadioButton.h"
#include "ui/BookSectionLink.h"
#include "ui/BookSlider.h"
#include "ui/JournalBook.h"
#include "tests/ui/PickModel.h"
#include "tests/support/NullBookHost.h"

namespace {

// Drives journal page elements with made-up mouse events and checks both their own state and what
// reaches the host. The host records volume calls and stored options, hands out the options a test
// prepared, and supplies a model whose pick the test chooses. Slider, radio, check box and link
// tests mostly call an element directly with a page point; the contents and options tests go
// through the book, so the pick decides which element is hit. The fixture installs the host before
// opening the journal, and a test that changes the given options must close and reopen it.
struct VolumeHost : NullBookHost {
    std::unique_ptr<BookModel> createModel(int) override { return std::make_unique<PickModel>(&pick); }
    void setVolume(int channel, int percent) override { volumes.push_back({channel, percent}); }
    BookOptions readOptions() override { return given; }
    void storeOptions(const BookOptions& options) override { stored.push_back(options); }
    std::vector<std::pair<int, int>> volumes;
    BookOptions given;
    std::vector<BookOptions> stored;
    // Shared by pointer with the model, so a test can move the next click while the book is
    // already open.
    BookPick pick;
};

// Each test gets a fresh host, root and open journal. The host is a member, so it outlives the
// destructor's body, where closing the book may still call it.
struct BookElementsTest : ::testing::Test {
    BookElementsTest()
    {
        // The host goes in before the journal opens, because the book takes its model and options
        // from the installed host.
        previous = BookHost::install(&host);
        bookPlaces.reset();
        root = new Gump;
        root->rect = Rect{0, 0, 640, 480};
        dispatcher.pushGump(root);
        book = openJournal();
    }
    ~BookElementsTest() override
    {
        // The journal closes while its root and this host are still in place, since closing can
        // store options through the host. The previous host comes back last, so no pointer to this
        // fixture's host is left installed.
        closeJournal();
        dispatcher.removeAllRoots();
        BookHost::install(previous);
    }
    // Passes the page point u, v straight to the element and leaves the event's own position at 0,
    // 0, so no picking takes part. Returns 1 when the element took the event, 0 when it did not.
    int click(BookElement& element, std::uint32_t type, int u, int v)
    {
        GumpEvent event(type, 0, 0, 0, nullptr, nullptr, 0);
        return element.onClick(&event, u, v);
    }

    VolumeHost host;
    BookHost* previous = nullptr;
    GumpDispatcher dispatcher;
    Gump* root = nullptr;
    JournalBook* book = nullptr;
};

TEST_F(BookElementsTest, SliderMapsDragsAndCancelsAwayFromTheTrack)
{
    // The slider at y 128 lies in (52, 135) to (207, 150).
    struct Step {
        const char* what;
        std::uint32_t type;
        int u, v;
        int taken;
        // The position shown now, and the value in the caller's variable, which changes only on a
        // release that counts.
        float current, stored;
        bool held;
    };
    // The steps run in order on one slider, each starting from the state the last one left. The
    // track's stops are u 60 for 0 and u 199 for 1, so u 129 gives (129 - 60) / 139. A cancel
    // during the drag shows the stored 0.25 again but keeps the slider held, so moving back
    // resumes the drag.
    const Step steps[] = {
        {"beside it, not held: not taken", GumpEvent::LeftHold, 30, 100, 0, 0.25f, 0.25f, false},
        {"hold at the left stop", GumpEvent::LeftHold, 60, 140, 1, 0.0f, 0.25f, true},
        {"left of the stop is 0", GumpEvent::Move, 52, 140, 1, 0.0f, 0.25f, true},
        {"16 beyond the right edge is 1", GumpEvent::Move, 223, 140, 1, 1.0f, 0.25f, true},
        {"17 beyond cancels", GumpEvent::Move, 224, 140, 1, 0.25f, 0.25f, true},
        {"off the page cancels", GumpEvent::Move, -1, -1, 1, 0.25f, 0.25f, true},
        {"the middle", GumpEvent::Move, 129, 140, 1, 69.0f / 139.0f, 0.25f, true},
        {"released far above keeps the stored value", GumpEvent::LeftUp, 129, 118, 1, 0.25f, 0.25f, false},
        {"hold again", GumpEvent::LeftHold, 199, 150, 1, 1.0f, 0.25f, true},
        {"released on the track stores", GumpEvent::LeftUp, 199, 150, 1, 1.0f, 1.0f, false},
    };
    float volume = 0.25f;
    BookSlider slider(book, 2, 128, &volume, BookSlider::MusicVolume);
    EXPECT_EQ(slider.rect.top, 135);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        host.volumes.clear();
        EXPECT_EQ(click(slider, s.type, s.u, s.v), s.taken);
        EXPECT_FLOAT_EQ(slider.current, s.current);
        EXPECT_FLOAT_EQ(volume, s.stored);
        EXPECT_EQ(book->heldElement == &slider, s.held);
        // Every taken event sets the volume exactly once, cancels included: going back to 0.25
        // sends 25, and the middle, 0.496, rounds to 50.
        if (s.taken) {
            EXPECT_EQ(host.volumes, (std::vector<std::pair<int, int>>{{BookSlider::MusicVolume, int(s.current * 100 + 0.5f)}}));
        }
    }
    // A slider without a channel sets no volume.
    BookSlider plain(book, 0, 154, &volume, BookSlider::NoChannel);
    host.volumes.clear();
    // A release on the track stores even without a hold before it: u 60 is the left stop, so the
    // volume drops from 1 to 0.
    EXPECT_EQ(click(plain, GumpEvent::LeftUp, 60, 170), 1);
    EXPECT_FLOAT_EQ(volume, 0.0f);
    EXPECT_TRUE(host.volumes.empty());
}

TEST_F(BookElementsTest, RadioButtonsDeselectOnlyTheirSiblings)
{
    // Siblings are the buttons bound to the same variable. The third button has the same choice
    // number, 2, as the second and sits on the same page, but is bound to preset, so picking in
    // mode must leave it selected.
    std::int32_t mode = 1;
    std::int32_t preset = 2;
    auto* text = static_cast<BookRadioButton*>(book->addElement(std::make_unique<BookRadioButton>(book, 1, Rect{40, 68, 72, 100}, &mode, 1)));
    auto* voices = static_cast<BookRadioButton*>(book->addElement(std::make_unique<BookRadioButton>(book, 1, Rect{40, 92, 72, 124}, &mode, 2)));
    auto* fast = static_cast<BookRadioButton*>(book->addElement(std::make_unique<BookRadioButton>(book, 1, Rect{40, 210, 72, 242}, &preset, 2)));
    EXPECT_TRUE(text->selected);
    EXPECT_FALSE(voices->selected);
    EXPECT_TRUE(fast->selected);

    EXPECT_EQ(click(*voices, GumpEvent::LeftUp, 50, 110), 1);
    EXPECT_EQ(mode, 2);
    EXPECT_FALSE(text->selected);
    EXPECT_TRUE(voices->selected);
    EXPECT_TRUE(fast->selected);
    EXPECT_EQ(preset, 2);
    EXPECT_EQ(click(*text, GumpEvent::LeftUp, 50, 110), 0) << "outside its rect";
    EXPECT_EQ(click(*text, GumpEvent::LeftHold, 50, 80), 0) << "only a release picks";
}

TEST_F(BookElementsTest, CheckBoxLinkAndLabel)
{
    std::int32_t voice = 0;
    BookCheckBox box(book, 1, Rect{40, 144, 72, 176}, &voice);
    // The point is the rect's bottom left corner: the edges count as inside, while u 73 below is
    // one past the right edge.
    EXPECT_EQ(click(box, GumpEvent::LeftUp, 40, 176), 1);
    EXPECT_EQ(voice, 1);
    EXPECT_EQ(click(box, GumpEvent::LeftUp, 50, 150), 1);
    EXPECT_EQ(voice, 0);
    EXPECT_EQ(click(box, GumpEvent::LeftUp, 73, 150), 0);

    BookSectionLink link(book, 0, Rect{20, 195, 140, 210}, 5, 0);
    EXPECT_EQ(click(link, GumpEvent::LeftUp, 19, 200), 0);
    EXPECT_EQ(book->section, 0);
    EXPECT_EQ(click(link, GumpEvent::LeftUp, 80, 200), 1);
    EXPECT_EQ(book->section, 5);
    // Following the link changes the section but draws nothing yet.
    EXPECT_EQ(book->pagesRendered, 0);

    std::string source = "Options";
    BookLabel label(book, 0, 30, 135, source.c_str(), 12);
    // Changing the source after construction shows whether the label kept the pointer or its own
    // copy.
    source[0] = 'X';
    EXPECT_EQ(label.text, "Options");
    EXPECT_EQ(label.rect.left, 30);
    EXPECT_EQ(label.rect.bottom, 135);
}

// The contents spread links the sections it names.
TEST_F(BookElementsTest, TheContentsLinkTheirSections)
{
    struct Click {
        int page, u, v, section;
    };
    for (const Click& c : {Click{0, 80, 200, 5}, Click{0, 80, 230, 6}, Click{0, 195, 230, 7}, Click{1, 100, 125, 1},
                           Click{1, 100, 140, 2}, Click{1, 100, 160, 3}, Click{1, 100, 175, 4}}) {
        SCOPED_TRACE(c.section);
        // Each click leaves the book in another section, so the contents are opened again before
        // the next one.
        book->openSection(0, 0);
        EXPECT_EQ(book->pageCount, 2);
        // Clicked through the book, which keeps the link alive while it opens the section.
        host.pick = BookPick{c.page == 0 ? JournalBook::LeftPage : JournalBook::RightPage, c.u, c.v};
        GumpEvent event(GumpEvent::LeftUp, 0, 0, 0, nullptr, nullptr, 0);
        EXPECT_EQ(book->onMouse(&event), 1);
        EXPECT_EQ(book->section, c.section);
        EXPECT_EQ(book->turning, 0);
    }
}

// The options pages edit the working copy read when the book opened; closing stores it only once
// the options' right page was shown.
TEST_F(BookElementsTest, TheOptionsPagesEditTheCopyStoredAtClosingOnceShown)
{
    // The fixture's journal has already read its options, so it is closed before the given ones
    // are set and a new one opened.
    closeJournal();
    host.given.preset = 2;
    host.given.conversationMode = 3;
    host.given.viewDistance = 0.5f;
    book = openJournal();
    book->openSection(5, 0);
    EXPECT_EQ(book->pageCount, 3);
    int sliders = 0, checkBoxes = 0;
    std::vector<int> selected;
    for (const auto& element : book->elements()) {
        sliders += element->kind() == 5;
        checkBoxes += element->kind() == 3;
        if (auto* radio = dynamic_cast<BookRadioButton*>(element.get()); radio && radio->selected)
            selected.push_back(radio->choice);
        if (auto* slider = dynamic_cast<BookSlider*>(element.get()); slider && slider->page == 0 && slider->rect.top == 154) {
            EXPECT_FLOAT_EQ(slider->current, 0.5f);
        }
    }
    EXPECT_EQ(sliders, 5);
    EXPECT_EQ(checkBoxes, 1);
    // One selected button for each group, in element order: preset 2, then conversation mode 3.
    EXPECT_EQ(selected, (std::vector<int>{2, 3}));
    closeJournal();
    // The section was opened but its pages were never rendered, so closing stores nothing.
    EXPECT_TRUE(host.stored.empty());

    book = openJournal();
    book->openSection(5, 0);
    // Rendering is what marks the options as shown; opening the section alone does not.
    book->renderPages();
    EXPECT_EQ(book->optionsShown, 1);
    // The fourth quality button, then another section: the options are still stored.
    host.pick = BookPick{JournalBook::RightPage, 195, 220};
    GumpEvent event(GumpEvent::LeftUp, 0, 0, 0, nullptr, nullptr, 0);
    book->onMouse(&event);
    book->openSection(1, 0);
    closeJournal();
    // Just one store from all the closings so far. It carries the clicked preset 4 beside the
    // conversation mode 3 that was read at opening and left alone.
    ASSERT_EQ(host.stored.size(), 1u);
    EXPECT_EQ(host.stored[0].preset, 4);
    EXPECT_EQ(host.stored[0].conversationMode, 3);
}

} // namespace
