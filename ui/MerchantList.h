#pragma once
// A merchant's price list: a book text whose lines "#<type> ... \"<name>\" ... $<price>" name the
// item types the merchant trades, what they are called and their prices in gold. Other lines are
// ignored; each item line is read on its own.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct MerchantItem {
    std::int32_t type = 0;
    std::string name;
    std::int32_t price = 0;
};

class MerchantList {
public:
    static constexpr std::size_t MaxItems = 100;
    // The most gold an item can cost: the most gold the avatar can hold.
    static constexpr std::int32_t MaxPrice = 9999;

    // At most MaxItems items in list order. An item line without its two quotes or its dollar
    // sign is skipped; a missing number reads as 0; prices above MaxPrice are MaxPrice.
    static std::vector<MerchantItem> parse(std::string_view text);
    // The sum of amount x price over the rows, in 64 bits.
    static std::int64_t total(std::span<const MerchantItem> items, std::span<const std::int32_t> amounts);
};
