#pragma once
// The reply choices of a conversation. Options are linked at the head, so they are shown in the
// reverse order of the addChoice calls.

#include "core/CursorList.h"
#include "talk/ReplyOption.h"

#include <cstdint>
#include <memory>

class ChoiceList {
public:
    // The choice box holds at most this many; a further option is refused (logged once per list)
    // and the line set on it is dropped.
    static constexpr int MaxOptions = 32;

    ChoiceList() = default;
    ~ChoiceList();
    ChoiceList(const ChoiceList&) = delete;
    ChoiceList& operator=(const ChoiceList&) = delete;

    // Links a new option leading to state at the head.
    ChoiceList& addChoice(std::int32_t state);
    // Links an option with its line at the tail: scripts that give options in the order shown call
    // this in that order.
    ChoiceList& appendChoice(std::int32_t state, std::unique_ptr<ConversationLine> line);
    // Sets the line of the option at the head; the list takes the line (dropped when empty).
    ChoiceList& setChoiceLine(std::unique_ptr<ConversationLine> line);
    // The state of the first option from the head whose displayed text equals text; -1 if none.
    std::int32_t findStateByText(const char* text) const;
    // Deletes every option with its line.
    void clear();

    int getCount() const { return count; }
    // Option i from the head, or null.
    ReplyOption* option(int i) const { return static_cast<ReplyOption*>(options.nth(i)); }

private:
    bool refuse();

    CursorList options;
    std::int32_t count = 0;
    bool lastRefused = false;
    bool refusalLogged = false;
};
