/*
 * Asks whether to quit by two routes that share one question text and one callback number. The
 * button asks through its book; exitGame remembers the view, freezes it and puts a message box on
 * the top root. Both routes register the callback before asking, so that the answer reaches
 * confirm. There the routes are told apart by whether a journal is open: only without one is the
 * remembered view put back.
 */
#include "ui/QuitQuestion.h"

#include <string>

#include "core/CrashBox.h"
#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpEvent.h"
#include "motion/animation/FrameCallbackTable.h"
#include "ui/BookHost.h"
#include "ui/BookLines.h"
#include "ui/JournalBook.h"
#include "ui/MessageGump.h"

namespace quitquestion {

// The view as exit_game found it.
struct RememberedView {
    int mode = 1;
    bool scripted = false;
    bool pointerShown = false;
};
// Written by exitGame and read by confirm. There is a single copy, so it must not be written again
// while the question is up, or the frozen view would be remembered as the original.
RememberedView remembered;

void logView(const char* what, const RememberedView& view)
{
    logMessage("quit: %s view mode %d%s%s\n", what, view.mode, view.scripted ? " scripted" : "",
               view.pointerShown ? " pointer" : "");
}

// The quit question that exit_game put on the root, if it is still up.
bool asking(const Gump* root)
{
    // Only direct children of the root are searched, and the callback number singles out this
    // question among other message boxes.
    for (Gump* child = root->children.first(); child; child = GumpList::after(child))
        if (const auto* box = dynamic_cast<const MessageGump*>(child); box && box->callback() == QuitQuestion::Callback)
            return true;
    return false;
}

} // namespace quitquestion

QuitButton::QuitButton(JournalBook* owner, int onPage, const Rect& area) : BookElement(owner, onPage)
{
    rect = area;
}

int QuitButton::onClick(GumpEvent* event, int u, int v)
{
    if (event->type != GumpEvent::LeftUp || !contains(u, v))
        return 0;
    QuitQuestion::registerCallback();
    book->askQuestion(QuitQuestion::question(), QuitQuestion::Callback);
    return 1;
}

const char* QuitQuestion::question()
{
    // Static so that the returned pointer outlives the call; the next call may invalidate it.
    static std::string text;
    text = BookLines::get(259, "Are you sure you want to quit?");
    return text.c_str();
}

void QuitQuestion::exitGame()
{
    Gump* top = gumpDispatcher ? gumpDispatcher->getTopGump() : nullptr;
    // Asked already: the view is frozen and what it was is remembered.
    if (!top || quitquestion::asking(top))
        return;
    BookHost& host = BookHost::current();
    // This must come before the setters below, which change the same state. The scripted flag is
    // taken as the opposite of avatar control, and confirm restores both from it.
    quitquestion::remembered = quitquestion::RememberedView{host.viewMode(), !host.avatarControlEnabled(), host.pointerShown()};
    quitquestion::logView("asked over", quitquestion::remembered);
    host.setViewMode(1);
    host.showPointer(true);
    host.setAvatarControlEnabled(false);
    host.setViewScripted(true);
    registerCallback();
    new MessageGump(top, question(), Callback, true, true);
}

void QuitQuestion::confirm(int answer)
{
    BookHost& host = BookHost::current();
    JournalBook* book = findOpenJournal();
    if (!book) {
        // The view is put back on a yes as well as on a no; only the log text differs.
        host.setViewMode(quitquestion::remembered.mode);
        host.setViewScripted(quitquestion::remembered.scripted);
        host.setAvatarControlEnabled(!quitquestion::remembered.scripted);
        host.showPointer(quitquestion::remembered.pointerShown);
        quitquestion::logView(answer == 1 ? "yes from" : "no, back to", quitquestion::remembered);
    }
    if (answer != 1)
        return;
    if (book)
        book->beginClose(false);
    host.quitGame();
}

void QuitQuestion::registerCallback()
{
    FrameCallbackEntry entry;
    entry.answer = confirm;
    FrameCallbackTable::set(Callback, entry);
}
