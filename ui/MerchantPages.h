#pragma once
// A merchant's price list on the single page of the merchant model: one row per item with its
// picture, name, price and the amount chosen by the plus and minus marks, the totals, and arrows
// that scroll rows when more than six do not fit. The buying page lists every item of the list,
// the selling page only the listed items the avatar carries (at most as many as it carries). The
// page's button settles the trade.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/BookElement.h"

class JournalBook;

class MerchantRow : public BookElement {
public:
    static constexpr int Kind = 11;
    static constexpr int Height = 33;

    // Row j lies in (0, 16 + 33j) to (255, 47 + 33j).
    MerchantRow(JournalBook* book, int row, int type, int shape, int price, int maximum, std::string name);
    int onClick(GumpEvent* event, int u, int v) override;
    void draw() override;
    int kind() const override { return Kind; }

    int itemType;
    int shape;
    int price;
    int amount = 0;
    int maximum;
    std::string name;
};

class MerchantTotals : public BookElement {
public:
    static constexpr int Kind = 12;

    MerchantTotals(JournalBook* book, std::vector<MerchantRow*> rows, bool buying, int gold);
    void draw() override;
    int kind() const override { return Kind; }
    // Sum of amount x price, in 64 bits, and of the amounts.
    std::int64_t sum() const;
    std::int64_t count() const;

    std::vector<MerchantRow*> rows;
    bool buying;
    int gold;
};

class MerchantScrollArrow : public BookElement {
public:
    static constexpr int Kind = 15;

    MerchantScrollArrow(JournalBook* book, std::vector<MerchantRow*> rows, bool down);
    int onClick(GumpEvent* event, int u, int v) override;
    void draw() override;
    int kind() const override { return Kind; }
    // The first row whose top is at least 16.
    int firstVisible() const;

    std::vector<MerchantRow*> rows;
    bool down;
};

class MerchantPages {
public:
    static constexpr std::size_t MaxRows = 100;

    static void buildBuyPage(JournalBook& book, int list);
    static void buildSellPage(JournalBook& book, int list);
    // The page's button: refuses (the page staying open) when the avatar lacks the gold or the
    // room, else completes the trade and closes the page.
    static void settle(JournalBook& book);
};

// The conversations' openers: list n as a buying or selling page when no book is open; the book
// open afterwards.
JournalBook* openMerchantBuyPage(int list);
JournalBook* openMerchantSellPage(int list);
// Whether the avatar carries an item of a type list n names.
bool hasGoodsForMerchant(int list);
