#pragma once

class CursorList;

// Base of every element kept in a CursorList; subclasses add their data. A new node has both
// links null.
class ListNode {
public:
    ListNode() = default;
    virtual ~ListNode() = default;

    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    // Clears both links.
    virtual void detach();
    virtual ListNode* next() const { return nextNode; }
    virtual ListNode* prev() const { return prevNode; }

private:
    ListNode* nextNode = nullptr;
    ListNode* prevNode = nullptr;

    friend class CursorList;
};
