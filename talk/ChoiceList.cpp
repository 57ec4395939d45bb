/*
 * Keeps reply options in a linked list that owns them. Both adding methods first ask refuse(),
 * whose result also tells setChoiceLine whether the latest option was taken.
 */
#include "talk/ChoiceList.h"

#include "core/CrashBox.h"

#include <cstring>

// Refuses from the 33rd option on. The logged flag survives clear(), so one list logs this once in
// its lifetime.
bool ChoiceList::refuse()
{
    lastRefused = count >= MaxOptions;
    if (lastRefused && !refusalLogged) {
        refusalLogged = true;
        logMessage("talk: more than %d choices; the extra ones are dropped", MaxOptions);
    }
    return lastRefused;
}

ChoiceList::~ChoiceList()
{
    clear();
}

ChoiceList& ChoiceList::addChoice(std::int32_t state)
{
    if (refuse())
        return *this;
    options.addHead(new ReplyOption(state));
    ++count;
    return *this;
}

ChoiceList& ChoiceList::appendChoice(std::int32_t state, std::unique_ptr<ConversationLine> line)
{
    if (refuse())
        return *this;
    auto* option = new ReplyOption(state);
    option->line = std::move(line);
    options.addTail(option);
    ++count;
    return *this;
}

ChoiceList& ChoiceList::setChoiceLine(std::unique_ptr<ConversationLine> line)
{
    // After a refused addChoice the head is still an earlier option, whose line would otherwise be
    // replaced.
    if (lastRefused)
        return *this;
    if (auto* head = static_cast<ReplyOption*>(options.head()))
        head->line = std::move(line);
    return *this;
}

std::int32_t ChoiceList::findStateByText(const char* text) const
{
    if (!text)
        return -1;
    // Options without a line are skipped; with equal texts the one nearest the head wins.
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
        // Unlinked before deletion, so the list never points at a freed node.
        options.remove(node);
        delete node;
    }
    count = 0;
    lastRefused = false;
}
