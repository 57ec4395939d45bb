#pragma once
// A desk for book tests: a host installed for the test's life, a dispatcher with a 640 x 480 top
// root to open books under, and the answer to the question box a book or command opened.

#include <gtest/gtest.h>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpEvent.h"
#include "ui/BookHost.h"
#include "ui/BookPlaces.h"
#include "ui/JournalBook.h"

template <class Host>
struct BookDesk : ::testing::Test {
    BookDesk()
    {
        previous = BookHost::install(&host);
        bookPlaces.reset();
        root = new Gump;
        root->rect = Rect{0, 0, 640, 480};
        dispatcher.pushGump(root);
    }
    ~BookDesk() override
    {
        closeJournal();
        dispatcher.removeAllRoots();
        BookHost::install(previous);
    }
    // Enter (yes) or Escape (no) on the box; the dispatcher then lets it go with its answer.
    void answer(Gump* box, bool yes)
    {
        ASSERT_NE(box, nullptr);
        GumpEvent key(GumpEvent::Key, 0, 0, yes ? 13 : 27, nullptr, nullptr, 0);
        key.modifiers = GumpEvent::Press;
        box->onKey(&key);
        dispatcher.run();
    }

    Host host;
    BookHost* previous = nullptr;
    GumpDispatcher dispatcher;
    Gump* root = nullptr;
};
