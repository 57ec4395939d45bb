#include "ui/JournalBook.h"

JournalBook* openJournalBook = nullptr;

namespace {

constexpr int EscapeKey = 27;

} // namespace

JournalBook::JournalBook(Gump* parent, int kindOfBook, int bookMode)
    : Gump(GumpId(GumpId::make(Kind, 0)), parent, AllButIdle), bookKind(kindOfBook), mode(bookMode)
{
    rect = Rect{70, 40, 570, 440};
    setKeys({-1});
    openJournalBook = this;
}

JournalBook::~JournalBook()
{
    if (openJournalBook == this)
        openJournalBook = nullptr;
}

int JournalBook::onKey(GumpEvent* event)
{
    if ((event->key & 0xFF) == EscapeKey && (event->modifiers & GumpEvent::Press)) {
        if (openJournalBook == this)
            openJournalBook = nullptr;
        close();
    }
    return 1;
}

int JournalBook::onMouse(GumpEvent*)
{
    return 1;
}
