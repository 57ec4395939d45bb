// FastArea: the span lists that file an item in every cell its footprint reaches.
#include "world/fastarea/FastArea.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/BackgroundLoader.h"
#include "core/CrashBox.h"
#include "core/InstanceLoader.h"
#include "core/ScalarMath.h"
#include "scene/CameraController.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/fastarea/TerrainCell.h"

// Files an item in the span list of each cell its footprint reaches, so that a cell can tell which
// items extend into it from elsewhere. Registration puts one kind-1 node at the head of each
// reached cell's list, then a home node that leads the chain; removal, reach tests and the
// secondary-span query start from that home node. It is found through the item's present world
// position, so an item has to be unregistered while it still stands in its home cell.
// Item::flagSpansCells marks a registered item and makes a second registration do nothing.
void FastArea::registerSpans(Item* item, std::int32_t xMin, std::int32_t yMin, std::int32_t xMax, std::int32_t yMax,
                             int homeColumn, int homeRow)
{
    if (!item || !cells_ || !currentItemStore || (item->flags() & Item::flagSpansCells))
        return;
    if (homeColumn < 0 || homeRow < 0 || homeColumn >= width_ || homeRow >= height_)
        return;
    const std::int32_t link = currentItemStore->linkOf(item);
    const bool wraps = map_ && (map_->flags & GameMap::FlagWraps);
    auto makeNode = [&](int index, int kind, FastAreaSpanNode* chained) {
        auto* node = new FastAreaSpanNode;
        node->item = link;
        node->cell = index;
        node->kind = kind;
        node->xMin = xMin;
        node->xMax = xMax;
        node->yMin = yMin;
        node->yMax = yMax;
        node->nextOfItem = chained;
        FastAreaCell& cell = cells_[static_cast<std::size_t>(index)];
        node->next = cell.spans;
        if (cell.spans)
            cell.spans->prev = node;
        cell.spans = node;
        return node;
    };
    // The cells reached, each once: within the grid, or on a wrapping map at most one map's
    // width and height of them.
    auto reach = [wraps](std::int32_t low, std::int32_t high, int size, int& first, int& last) {
        // The shift rounds downwards, so a footprint starting just below zero begins in cell -1,
        // not 0. Without wrapping, the clamp then cuts it to the grid; a footprint wholly outside
        // ends with first above last, and the loops below file no reach nodes.
        first = low >> cellShift;
        last = high >> cellShift;
        if (!wraps) {
            first = std::max(first, 0);
            last = std::min(last, size - 1);
        } else if (last - first >= size) {
            // On a grid 4 wide, cells 2 to 5 fold to 2, 3, 0, 1, each met once. Cells 2 to 6 would
            // meet 2 twice, so the range becomes 0 to 3.
            first = 0;
            last = size - 1;
        }
    };
    int firstColumn = 0;
    int lastColumn = 0;
    int firstRow = 0;
    int lastRow = 0;
    reach(xMin, xMax, width_, firstColumn, lastColumn);
    reach(yMin, yMax, height_, firstRow, lastRow);
    FastAreaSpanNode* chain = nullptr;
    for (int j = firstRow; j <= lastRow; ++j) {
        for (int i = firstColumn; i <= lastColumn; ++i) {
            int column = i;
            int row = j;
            if (wraps)
                wrapIntoGrid(column, row);
            // The home cell gets the home node instead, so it never holds two nodes of one item.
            if (column == homeColumn && row == homeRow)
                continue;
            chain = makeNode(column + row * width_, FastAreaSpanNode::kindReach, chain);
        }
    }
    // Made last, because it takes the finished chain as its nextOfItem.
    makeNode(homeColumn + homeRow * width_, FastAreaSpanNode::kindHome, chain);
    item->setFlags(item->flags() | Item::flagSpansCells);
}

// Null both for an item without a home node and for one whose footprint stays in its home cell.
const FastAreaSpanNode* FastArea::getSecondarySpans(const Item* item) const
{
    const FastAreaSpanNode* home = homeNode(item);
    return home ? home->nextOfItem : nullptr;
}

// Matches on the link as well as the kind, since a cell's list mixes the home nodes of its own
// items with reach nodes from others. Negative positions are refused before the shift.
FastAreaSpanNode* FastArea::homeNode(const Item* item) const
{
    if (!item || !currentItemStore || !cells_)
        return nullptr;
    const std::int32_t x = currentItemStore->worldX(item);
    const std::int32_t y = currentItemStore->worldY(item);
    const FastAreaCell* cell = x < 0 || y < 0 ? nullptr : cellAt(x >> cellShift, y >> cellShift);
    const std::int32_t link = currentItemStore->linkOf(item);
    for (FastAreaSpanNode* node = cell ? cell->spans : nullptr; node; node = node->next)
        if (node->kind == FastAreaSpanNode::kindHome && node->item == link)
            return node;
    return nullptr;
}

// Takes the node out of its cell's list only: it is not freed, and the item's chain still runs
// through it. A node without prev is the list's head, so the cell's pointer moves on instead.
void FastArea::unlinkSpan(FastAreaSpanNode* node)
{
    FastAreaCell& cell = cells_[static_cast<std::size_t>(node->cell)];
    if (node->prev)
        node->prev->next = node->next;
    else
        cell.spans = node->next;
    if (node->next)
        node->next->prev = node->prev;
}

void FastArea::freeSpanChain(FastAreaSpanNode* home)
{
    while (home) {
        // Read before the delete, which takes the chain pointer with it.
        FastAreaSpanNode* following = home->nextOfItem;
        unlinkSpan(home);
        delete home;
        home = following;
    }
}

// The flag is cleared even when no home node is found, so the item can be registered again.
void FastArea::removeSpans(Item* item)
{
    if (!item)
        return;
    item->setFlags(item->flags() & ~Item::flagSpansCells);
    freeSpanChain(homeNode(item));
}

// Tests the reached cells only; the flags of the home cell do not count. The item must not be
// null.
bool FastArea::spanReaches(const Item* item, std::uint32_t cellFlags) const
{
    const FastAreaSpanNode* home = (item->flags() & Item::flagSpansCells) ? homeNode(item) : nullptr;
    for (const FastAreaSpanNode* node = home ? home->nextOfItem : nullptr; node; node = node->nextOfItem)
        if (cells_[static_cast<std::size_t>(node->cell)].flags & cellFlags)
            return true;
    return false;
}

// Items at home in the cell are left out. The links are copied, so the caller may change the lists
// while going through them.
std::vector<std::int32_t> FastArea::reachingItems(int column, int row) const
{
    std::vector<std::int32_t> links;
    const FastAreaCell* cell = cellAt(column, row);
    for (const FastAreaSpanNode* node = cell ? cell->spans : nullptr; node; node = node->next)
        if (node->kind == FastAreaSpanNode::kindReach)
            links.push_back(node->item);
    return links;
}

// Works in two passes: with leave set, the items are first taken out of the store while all nodes
// still stand, then every node is freed. Looking at home nodes alone handles each item once,
// however many cells it reaches.
void FastArea::emptyAllSpans(bool leave)
{
    MapItemStore* store = currentItemStore;
    const std::size_t count = cells_ ? static_cast<std::size_t>(width_ * height_) : 0;
    for (std::size_t i = 0; leave && store && i < count; ++i) {
        for (FastAreaSpanNode* node = cells_[i].spans; node; node = node->next) {
            if (node->kind != FastAreaSpanNode::kindHome)
                continue;
            Item* item = store->recordAtLink(node->item);
            if (!Item::isLive(item) || !store->getFastAreaEntry(item))
                continue;
            item->setFlags(item->flags() & ~Item::flagSpansCells);
            if (item->flags() & Item::flagInDrawList)
                store->hideItem(item, true);
            store->removeFromFastArea(item, true);
        }
    }
    // Every node is in exactly one cell's list, so popping the heads frees them all without
    // following the item chains; prev needs no repair, as no node survives.
    for (std::size_t i = 0; i < count; ++i) {
        while (FastAreaSpanNode* node = cells_[i].spans) {
            cells_[i].spans = node->next;
            delete node;
        }
    }
}

// Lets go of the items at home in this cell, except those whose footprint still reaches a shown or
// loaded cell. The store must exist and the index lie in the grid; neither is checked.
void FastArea::dropUnreachedSpanningItems(int index)
{
    MapItemStore* store = currentItemStore;
    FastAreaCell& cell = cells_[static_cast<std::size_t>(index)];
    // Links are gathered first, so that the span list is not being walked while the store calls
    // below run.
    std::vector<std::int32_t> homes;
    for (FastAreaSpanNode* node = cell.spans; node; node = node->next)
        if (node->kind == FastAreaSpanNode::kindHome)
            homes.push_back(node->item);
    for (std::int32_t link : homes) {
        Item* item = store->recordAtLink(link);
        if (!Item::isLive(item) || !store->getFastAreaEntry(item))
            continue;
        if (spanReaches(item, FastAreaCell::flagShown | FastAreaCell::flagLoaded))
            continue;
        if (item->flags() & Item::flagInDrawList)
            store->hideItem(item, true);
        if (item->flags() & Item::flagShown)
            store->removeFromFastArea(item, true);
        // Looked up afresh, as the calls above may already have given the entry up.
        if (store->getFastAreaEntry(item))
            store->releaseEntry(item);
    }
}
