/*
 * Turns a book's text into price rows and sums up a choice of them. parse cuts the text into
 * lines, finds the quotes and the dollar sign in that order and reads the numbers with
 * leadingNumber. total pairs rows and amounts by index.
 */
#include "ui/MerchantList.h"

#include <algorithm>

namespace {

// The decimal digits at the start of text (at most nine), 0 when there are none.
std::int32_t leadingNumber(std::string_view text)
{
    std::int32_t value = 0;
    // Nine digits at most keep the value within 32 bits, as 999999999 is below 2147483647.
    for (std::size_t i = 0; i < text.size() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

} // namespace

std::vector<MerchantItem> MerchantList::parse(std::string_view text)
{
    std::vector<MerchantItem> items;
    std::size_t start = 0;
    while (start < text.size() && items.size() < MaxItems) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // A CR LF pair leaves an empty line between its two characters, which is skipped below.
        start = end + 1;
        if (line.empty() || line.front() != '#')
            continue;
        const std::size_t open = line.find('"');
        // A failed search passes npos on, so the one test of dollar covers all three.
        const std::size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
        const std::size_t dollar = close == std::string_view::npos ? close : line.find('$', close + 1);
        if (dollar == std::string_view::npos)
            continue;
        MerchantItem item;
        item.type = leadingNumber(line.substr(1));
        item.name = std::string(line.substr(open + 1, close - open - 1));
        item.price = std::min(leadingNumber(line.substr(dollar + 1)), MaxPrice);
        items.push_back(std::move(item));
    }
    return items;
}

std::int64_t MerchantList::total(std::span<const MerchantItem> items, std::span<const std::int32_t> amounts)
{
    std::int64_t sum = 0;
    // The shorter span ends the sum, and a negative amount counts as 0.
    for (std::size_t i = 0; i < items.size() && i < amounts.size(); ++i)
        sum += std::int64_t(std::max(amounts[i], 0)) * std::int64_t(items[i].price);
    return sum;
}
