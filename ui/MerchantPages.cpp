/*
 * Lays a price list out as book elements, lets clicks choose amounts and settles the trade with
 * the host. build parses the list and hands the rows to the book, while the totals and the arrows
 * keep plain pointers to the same rows. The amounts and the scroll position live in the rows
 * themselves, so the totals are summed afresh when drawn and when settled. A click that changes a
 * row resets the book's pagesRendered, and settle finds the totals again by their kind.
 */
#include "ui/MerchantPages.h"

#include <algorithm>
#include <memory>

#include "Gumps/BookArchive.h"
#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpEvent.h"
#include "Gumps/GumpLibrary.h"
#include "Gumps/TextPen.h"
#include "core/Canvas.h"
#include "ui/BookHost.h"
#include "ui/BookLines.h"
#include "ui/BookPageArt.h"
#include "ui/BookPageLabels.h"
#include "ui/JournalBook.h"
#include "ui/MerchantList.h"

namespace merchantpages {

constexpr int Font = 12;
constexpr int FirstTop = 16;
// The top of the sixth visible row: 16 + 5 x 33 = 181. It has to follow FirstTop, VisibleRows and
// the row height.
constexpr int LastVisibleTop = 181;
constexpr int VisibleRows = 6;

void print(int x, int y, const std::string& text)
{
    TextPen pen(Font);
    pen.x = x;
    pen.y = y;
    pen.print(text.c_str());
}

// Moves the pen left by the text's width, so that numbers of different lengths end at the same
// column.
void printRight(int right, int y, const std::string& text)
{
    print(right - BookPageLabels::widthOf(text, Font), y, text);
}

// The release of the left button counts as the click; the press is ignored.
bool hit(const GumpEvent& event, const BookElement& element, int u, int v)
{
    return event.type == GumpEvent::LeftUp && element.contains(u, v);
}

void line(int x1, int y1, int x2, int y2)
{
    if (gumps::currentCanvas)
        gumps::currentCanvas->drawLine(x1, y1, x2, y2, 0);
}

// The rows of the list's items (sell: only the carried ones, at most as many as carried), the
// header, the totals and the arrows.
void build(JournalBook& book, int list, bool buying)
{
    BookHost& host = BookHost::current();
    const std::vector<MerchantItem> items = MerchantList::parse(BookArchive::readText(list));
    // Buying has no use for the carried items, so the host is asked for them on a sale.
    const std::vector<int> carried = buying ? std::vector<int>{} : host.carriedItemTypes();
    BookPageLabels::add(book, 0, 34, 15, BookLines::get(90, "Item"), Font);
    BookPageLabels::rightAligned(book, 0, 200, 15, buying ? BookLines::get(91, "Cost") : BookLines::get(96, "Value"), Font);
    BookPageLabels::rightAligned(book, 0, 256, 15, BookLines::get(92, "Amt"), Font);
    std::vector<MerchantRow*> rows;
    for (const MerchantItem& item : items) {
        if (rows.size() >= MerchantPages::MaxRows)
            break;
        int maximum = 9;
        if (!buying) {
            // A type listed twice shares what is carried, so a sale never pays for an item it
            // cannot find.
            maximum = int(std::count(carried.begin(), carried.end(), item.type));
            // The first row of a type takes the whole count: with 3 carried it gets 3, and a
            // second listing is left with 0 and dropped.
            for (const MerchantRow* earlier : rows)
                if (earlier->itemType == item.type)
                    maximum -= earlier->maximum;
            if (maximum <= 0)
                continue;
        }
        // The row number is the count of rows made so far, so dropped items leave no gap on the
        // page.
        auto row = std::make_unique<MerchantRow>(&book, int(rows.size()), item.type, host.inventoryShape(item.type),
                                                 item.price, maximum, item.name);
        // The book takes the row over. The pointer kept here is for the totals and arrows, which
        // must not outlive the rows.
        rows.push_back(static_cast<MerchantRow*>(book.addElement(std::move(row))));
    }
    // Added after the loop because the totals copy the finished vector. The gold passed here is a
    // snapshot for display; settle asks the host again.
    book.addElement(std::make_unique<MerchantTotals>(&book, rows, buying, host.avatarGold()));
    if (rows.size() > std::size_t(VisibleRows)) {
        book.addElement(std::make_unique<MerchantScrollArrow>(&book, rows, true));
        book.addElement(std::make_unique<MerchantScrollArrow>(&book, rows, false));
    }
    book.pageCount = 1;
    book.textPageCount = 0;
}

// A book that is already open is returned as it is, whatever its list or mode. The result is null
// when there is neither a book nor a top gump to hold one.
JournalBook* openMerchant(int list, int mode)
{
    if (currentBook)
        return currentBook;
    Gump* top = gumpDispatcher ? gumpDispatcher->getTopGump() : nullptr;
    if (!top)
        return nullptr;
    currentBook = new JournalBook(top, list + 1, mode);
    return currentBook;
}

} // namespace merchantpages

MerchantRow::MerchantRow(JournalBook* owner, int row, int type, int picture, int itemPrice, int most, std::string text)
    : BookElement(owner, 0), itemType(type), shape(picture), price(itemPrice), maximum(most), name(std::move(text))
{
    // Row 6 starts at 16 + 33 x 6 = 214, below the last visible top, so it is not drawn until the
    // rows are scrolled.
    rect = Rect{0, merchantpages::FirstTop + Height * row, 255, merchantpages::FirstTop + Height * row + 31};
}

int MerchantRow::onClick(GumpEvent* event, int u, int v)
{
    if (!merchantpages::hit(*event, *this, u, v))
        return 0;
    // Columns 246 to 255 hold the plus mark and 214 to 225 the minus mark. The tests on amount
    // keep it between 0 and maximum, which settle relies on for what may be sold.
    if (u > 245 && u < 256 && amount < maximum) {
        ++amount;
        book->pagesRendered = 0;
    } else if (u > 213 && u < 226 && amount > 0) {
        --amount;
        book->pagesRendered = 0;
    }
    // The click goes on to the other elements and the book.
    return 0;
}

void MerchantRow::draw()
{
    // Scrolling moves the rectangles by whole rows, so a row is either drawn in full or left out.
    if (rect.top < merchantpages::FirstTop || rect.top > merchantpages::LastVisibleTop)
        return;
    BookPageArt::drawBitmap(shape, rect.left, rect.top);
    const int baseline = rect.top + 22;
    merchantpages::print(rect.left + 34, baseline, name);
    merchantpages::printRight(rect.left + 200, baseline, std::to_string(price));
    merchantpages::printRight(rect.left + 240, baseline, std::to_string(amount));
    // Each mark appears just when a click on it would change the amount.
    if (amount > 0)
        merchantpages::print(rect.left + 215, baseline, "-");
    if (amount < maximum)
        merchantpages::print(rect.left + 247, baseline, "+");
}

MerchantTotals::MerchantTotals(JournalBook* owner, std::vector<MerchantRow*> shown, bool isBuying, int avatarGold)
    : BookElement(owner, 0), rows(std::move(shown)), buying(isBuying), gold(avatarGold)
{
    // Up to six rows the totals follow the last row: 3 rows give 33 x 3 + 17 = 116. With more rows
    // they stay at 221, below the sixth visible row, which ends at 212.
    const int y = rows.size() <= std::size_t(merchantpages::VisibleRows) ? MerchantRow::Height * int(rows.size()) + 17 : 221;
    rect = Rect{0, y, 255, y + 16};
}

std::int64_t MerchantTotals::sum() const
{
    std::int64_t total = 0;
    // Takes in the rows scrolled out of sight as well. Widening the amount before the
    // multiplication keeps the product from overflowing an int.
    for (const MerchantRow* row : rows)
        total += std::int64_t(row->amount) * row->price;
    return total;
}

std::int64_t MerchantTotals::count() const
{
    std::int64_t total = 0;
    for (const MerchantRow* row : rows)
        total += row->amount;
    return total;
}

void MerchantTotals::draw()
{
    const std::int64_t total = sum();
    if (buying) {
        merchantpages::print(rect.left + 34, rect.top + 14, BookLines::get(93, "Total Cost"));
        merchantpages::print(rect.left + 34, rect.top + 32, BookLines::get(253, "Available gold"));
        merchantpages::printRight(rect.left + 200, rect.top + 14, std::to_string(total));
        // What would be left after the purchase. It goes negative when the choice costs more than
        // the gold, and settle then refuses.
        merchantpages::printRight(rect.left + 200, rect.top + 32, std::to_string(std::int64_t(gold) - total));
    } else {
        merchantpages::print(rect.left + 34, rect.top + 14, BookLines::get(97, "Total Value"));
        merchantpages::printRight(rect.left + 200, rect.top + 14, std::to_string(total));
    }
}

MerchantScrollArrow::MerchantScrollArrow(JournalBook* owner, std::vector<MerchantRow*> shown, bool isDown)
    : BookElement(owner, 0), rows(std::move(shown)), down(isDown)
{
    rect = down ? Rect{12, 214, 20, 226} : Rect{12, 0, 20, 12};
}

// Derives the scroll position from the row rectangles, so no separate counter has to be kept in
// step. The rows must stay in order from top to bottom; without a visible row the result is the
// row count.
int MerchantScrollArrow::firstVisible() const
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->rect.top >= merchantpages::FirstTop)
            return int(i);
    return int(rows.size());
}

int MerchantScrollArrow::onClick(GumpEvent* event, int u, int v)
{
    if (!merchantpages::hit(*event, *this, u, v))
        return 0;
    const int first = firstVisible();
    int shift = 0;
    // Stops when the last row is in view: with 8 rows, down works while the first visible row is 0
    // or 1, since 2 + 6 is no longer below 8.
    if (down && first + merchantpages::VisibleRows < int(rows.size()))
        shift = -MerchantRow::Height;
    else if (!down && first != 0)
        shift = MerchantRow::Height;
    // All rows move together, top and bottom alike, so that their spacing and click areas stay
    // right. A shift of 0 at either end of the list still uses up the click.
    for (MerchantRow* row : rows) {
        row->rect.top += shift;
        row->rect.bottom += shift;
    }
    book->pagesRendered = 0;
    return 1;
}

void MerchantScrollArrow::draw()
{
    const int first = firstVisible();
    // The reverse of the conditions in onClick: the arrow is hidden when there is nothing further
    // in its direction.
    if (down ? first + merchantpages::VisibleRows >= int(rows.size()) : first == 0)
        return;
    const int l = rect.left, t = rect.top, b = rect.bottom;
    // A stem two pixels wide; the head below is drawn from doubled slanting lines, at the foot for
    // down and at the top for up.
    merchantpages::line(l + 4, t + 1, l + 4, b);
    merchantpages::line(l + 5, t + 1, l + 5, b);
    if (down) {
        merchantpages::line(l, b - 4, l + 4, b);
        merchantpages::line(l, b - 5, l + 4, b - 1);
        merchantpages::line(l + 9, b - 4, l + 5, b);
        merchantpages::line(l + 9, b - 5, l + 5, b - 1);
    } else {
        merchantpages::line(l, t + 5, l + 4, t + 1);
        merchantpages::line(l, t + 6, l + 4, t + 2);
        merchantpages::line(l + 9, t + 5, l + 5, t + 1);
        merchantpages::line(l + 9, t + 6, l + 5, t + 2);
    }
}

void MerchantPages::buildBuyPage(JournalBook& book, int list)
{
    merchantpages::build(book, list, true);
}

void MerchantPages::buildSellPage(JournalBook& book, int list)
{
    merchantpages::build(book, list, false);
}

void MerchantPages::settle(JournalBook& book)
{
    const MerchantTotals* totals = nullptr;
    // The kind is checked before the cast, since the book holds elements of several classes. A
    // page without totals has nothing to settle.
    for (const auto& element : book.elements())
        if (element->kind() == MerchantTotals::Kind)
            totals = static_cast<const MerchantTotals*>(element.get());
    if (!totals)
        return;
    BookHost& host = BookHost::current();
    const std::int64_t sum = totals->sum();
    const std::int64_t count = totals->count();
    // Both checks come before anything is handed over, so a refusal leaves gold, pack and chosen
    // amounts as they were.
    if (totals->buying) {
        if (host.avatarGold() < sum) {
            book.showMessage(BookLines::get(94, "You don't have that much gold.").c_str());
            return;
        }
        if (host.freePackPlaces() < count) {
            book.showMessage(BookLines::get(95, "You can't carry that much.").c_str());
            return;
        }
    }
    std::vector<int> types;
    // One entry for each piece: 2 of type 40 and 1 of type 41 become 40, 40, 41.
    for (const MerchantRow* row : totals->rows)
        types.insert(types.end(), std::size_t(std::max(row->amount, 0)), row->itemType);
    // With a sum of 0, as when nothing was chosen, the host is not called and the page just
    // closes.
    if (sum > 0) {
        if (totals->buying)
            host.completePurchase(types, sum);
        else
            host.completeSale(types, sum);
    }
    book.closeNow = true;
}

bool hasGoodsForMerchant(int list)
{
    // Read once before the loop, so the host is not asked again for each listed item.
    const std::vector<int> carried = BookHost::current().carriedItemTypes();
    for (const MerchantItem& item : MerchantList::parse(BookArchive::readText(list)))
        if (std::find(carried.begin(), carried.end(), item.type) != carried.end())
            return true;
    return false;
}

JournalBook* openMerchantBuyPage(int list)
{
    return merchantpages::openMerchant(list, JournalBook::BuyMode);
}

JournalBook* openMerchantSellPage(int list)
{
    return merchantpages::openMerchant(list, JournalBook::SellMode);
}
