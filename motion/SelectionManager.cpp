/*
 * Keeps tagged entries on a singly linked active list whose nodes come from a free list that grows
 * a page at a time. Searches and removals run linearly from the head, where new entries are also
 * put. The walk methods share one cursor and one set of criteria, so starting a second walk
 * replaces the first. Removing the entry under the cursor repairs the cursor, so a caller may
 * remove the current match and still ask for the next.
 */
#include "motion/SelectionManager.h"

SelectionManager* selectionManager = nullptr;

SelectionManager::SelectionManager()
{
    selectionManager = this;
}

SelectionManager::~SelectionManager()
{
    if (selectionManager == this)
        selectionManager = nullptr;
}

SelectionManager::Node* SelectionManager::takeNode()
{
    if (!free_) {
        auto page = std::make_unique<Node[]>(NodesPerPage);
        // Links each node to its neighbour; the last keeps the null next it was built with, which
        // ends the free list.
        for (int i = 0; i + 1 < NodesPerPage; ++i)
            page[i].next = &page[i + 1];
        free_ = page.get();
        // The vector owns the pages, and its growth moves only the page pointers, so node
        // addresses stay valid.
        pages_.push_back(std::move(page));
    }
    Node* node = free_;
    free_ = node->next;
    *node = Node{};
    return node;
}

void SelectionManager::freeNode(Node* node)
{
    node->next = free_;
    free_ = node;
}

int SelectionManager::count() const
{
    int n = 0;
    for (const Node* node = active_; node; node = node->next)
        ++n;
    return n;
}

// A match needs bits to lie within mask: with mask 0x4, bits 0x5 can never match, as the masked
// value is 0x0 or 0x4.
SelectionManager::Node* SelectionManager::find(std::uintptr_t key, std::uint32_t bits, std::uint32_t tag,
                                               std::uint32_t mask)
{
    predecessor_ = nullptr;
    for (Node* node = active_; node; predecessor_ = node, node = node->next)
        if (node->key == key && (node->bits & mask) == bits && (tag == AnyTag || node->tag == tag))
            return node;
    predecessor_ = nullptr;
    return nullptr;
}

SelectionManager::Node* SelectionManager::add(std::uintptr_t key, std::uint32_t bits, std::uint32_t tag)
{
    Node* node = takeNode();
    node->key = key;
    node->bits = bits;
    node->tag = tag;
    node->next = active_;
    active_ = node;
    return node;
}

// The returned node is already on the free list: its key, bits and tag last until takeNode hands
// it out again, but its next no longer leads through the active list.
SelectionManager::Node* SelectionManager::unlinkFound(Node* node)
{
    if (!node)
        return nullptr;
    unlinkAndFree(node);
    return node;
}

// A node that is not on the active list is left alone, so it cannot enter the free list twice this
// way.
void SelectionManager::unlinkAndFree(Node* node)
{
    Node* before = nullptr;
    for (Node* n = active_; n && n != node; n = n->next)
        before = n;
    if (before)
        before->next = node->next;
    else if (active_ == node)
        active_ = node->next;
    else
        return;
    // A walk standing on the node goes on with the one that followed it.
    if (cursor_ == node) {
        // In a list A, B, C, removing B under the cursor steps back to A, whose next is now C.
        // Removing A leaves no predecessor, so the cursor becomes null and walkNext_ holds B for
        // findNext.
        cursor_ = before;
        walkNext_ = node->next;
    }
    freeNode(node);
}

void SelectionManager::addUnique(std::uintptr_t key, std::uint32_t bits, std::uint32_t tag, std::uint32_t mask)
{
    if (!find(key, bits, tag, mask))
        add(key, bits & mask, tag);
}

void SelectionManager::remove(std::uintptr_t key, std::uint32_t bits, std::uint32_t tag, std::uint32_t mask)
{
    if (Node* node = find(key, bits, tag, mask))
        unlinkAndFree(node);
}

int SelectionManager::toggle(std::uintptr_t key, std::uint32_t bits, std::uint32_t tag, std::uint32_t mask)
{
    if (Node* node = find(key, bits, tag, mask)) {
        unlinkAndFree(node);
        return 0;
    }
    add(key, bits & mask, tag);
    return 1;
}

// Stops at the first match from node on; with none left, cursor_ and walkNext_ are both null and
// further findNext calls answer null.
SelectionManager::Node* SelectionManager::walkFrom(Node* node)
{
    for (; node; node = node->next) {
        const bool bitsMatch = (node->bits & walkMask_) == walkBits_;
        const bool tagMatch = node->tag == walkTag_;
        if ((walk_ == Walk::Bits && bitsMatch) || (walk_ == Walk::Tag && tagMatch) ||
            (walk_ == Walk::BitsAndTag && bitsMatch && tagMatch))
            break;
    }
    cursor_ = node;
    walkNext_ = node ? node->next : nullptr;
    return node;
}

SelectionManager::Node* SelectionManager::findFirst(std::uint32_t bits, std::uint32_t mask)
{
    walk_ = Walk::Bits;
    walkBits_ = bits;
    walkMask_ = mask;
    return walkFrom(active_);
}

SelectionManager::Node* SelectionManager::findNext()
{
    return walkFrom(cursor_ ? cursor_->next : walkNext_);
}

SelectionManager::Node* SelectionManager::findFirstByTag(std::uint32_t tag)
{
    walk_ = Walk::Tag;
    walkTag_ = tag;
    return walkFrom(active_);
}

SelectionManager::Node* SelectionManager::findNextByTag()
{
    return findNext();
}

SelectionManager::Node* SelectionManager::findFirstByBitsAndTag(std::uint32_t bits, std::uint32_t tag,
                                                                std::uint32_t mask)
{
    walk_ = Walk::BitsAndTag;
    walkBits_ = bits;
    walkTag_ = tag;
    walkMask_ = mask;
    return walkFrom(active_);
}

SelectionManager::Node* SelectionManager::findNextByBitsAndTag()
{
    return findNext();
}

void SelectionManager::removeAllByTag(std::uint32_t tag)
{
    for (Node* node = active_; node;) {
        // Read before the removal, because freeing the node turns its next into a free-list link.
        Node* next = node->next;
        if (node->tag == tag)
            unlinkAndFree(node);
        node = next;
    }
}

void SelectionManager::removeAllByBitsAndTag(std::uint32_t bits, std::uint32_t tag, std::uint32_t mask)
{
    for (Node* node = active_; node;) {
        Node* next = node->next;
        if (node->tag == tag && (node->bits & mask) == bits)
            unlinkAndFree(node);
        node = next;
    }
}
