#pragma once

class ListNode;

// Doubly linked list of ListNode elements with a built-in iteration cursor. It does not own its
// elements. Every operation that takes a position first walks from the head to find it and does
// nothing when it is not in this list; every node linked in or unlinked is detached first.
class CursorList {
public:
    CursorList() = default;
    // Leaves the elements alone.
    virtual ~CursorList() = default;

    CursorList(const CursorList&) = delete;
    CursorList& operator=(const CursorList&) = delete;

    // In an empty list the node becomes head, tail and cursor.
    virtual void addHead(ListNode* node);
    virtual void addTail(ListNode* node);
    virtual void insertAfter(ListNode* node, ListNode* position);
    virtual void insertBefore(ListNode* node, ListNode* position);
    // Unlinks node (nothing when it is not linked here); when it was the cursor, the cursor moves
    // to the head.
    virtual void remove(ListNode* node);
    // Unlinks node (nothing when it is not linked here); when it was the cursor, the cursor moves
    // to its former predecessor, else its former successor, else (the list now empty) to null.
    virtual void removeKeepCursor(ListNode* node);
    virtual int count() const;

    // Set the cursor to the head or tail and answer it.
    ListNode* first();
    ListNode* last();
    // Step the cursor and answer the new cursor; null, with the cursor unchanged, at the end or
    // when no cursor is set.
    ListNode* next();
    ListNode* prev();
    // The node index steps after the head, or null past the end.
    ListNode* nth(int index) const;

    ListNode* head() const { return headNode; }
    ListNode* tail() const { return tailNode; }
    ListNode* cursor() const { return cursorNode; }

private:
    // Walks from the head: a middle node of another list has neighbours that point back at it too.
    bool holds(const ListNode* node) const;
    // Unlinks a node of this list and detaches it.
    void unlink(ListNode* node);

    ListNode* headNode = nullptr;
    ListNode* tailNode = nullptr;
    ListNode* cursorNode = nullptr;
};
