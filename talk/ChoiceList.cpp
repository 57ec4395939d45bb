#include "talk/ChoiceList.h"

#include <cstring>

ChoiceList::~ChoiceList()
{
    clear();
}

ChoiceList& ChoiceList::addChoice(std::int32_t state)
{
    options.addHead(new ReplyOption(state));
    ++count;
    return *this;
}

ChoiceList& ChoiceList::setChoiceLine(std::unique_ptr<ConversationLine> line)
{
    if (auto* head = static_cast<ReplyOption*>(options.head()))
        head->line = std::move(line);
    return *this;
}

std::int32_t ChoiceList::findStateByText(const char* text) const
{
    if (!text)
        return -1;
    for (ListNode* node = options.head(); node; node = node->next()) {
        auto* reply = static_cast<ReplyOption*>(node);
        if (reply->line && std::strcmp(reply->line->getText(), text) == 0)
            return reply->state;
    }
    return -1;
}

void ChoiceList::clear()
{
    while (ListNode* node = options.head()) {
        options.remove(node);
        delete node;
    }
    count = 0;
}
