#pragma once

// Intrusive singly linked list. One class serves as list head (head and tail links) and as node
// (only the first link, as next). A prev argument is the node's predecessor when the caller knows
// it, else null. The list never allocates and, but for deleteAll and removeAndDelete, never frees.
class SList {
public:
    SList() = default;
    // Leaves any nodes alone.
    virtual ~SList() = default;

    SList(const SList&) = delete;
    SList& operator=(const SList&) = delete;

    // As a list head.
    SList* head() const { return first; }
    SList* tail() const { return last; }
    // As a node.
    SList* next() const { return first; }

    // Both answer the node, null for a null node.
    SList* addHead(SList* node);
    SList* addTail(SList* node);
    // Links the chain starting at chain (followed through its next links) after position; answers
    // the node now following the chain, null at the tail (the chain's last node becomes the tail)
    // or when either argument is null.
    SList* insertAfter(SList* position, SList* chain);
    // A null position, the head, or a position not in the list puts node at the head.
    void insertBefore(SList* position, SList* node);
    // Unlinks node, clears its next link and answers its former successor; null and no change when
    // node is not in the list.
    SList* remove(SList* node, SList* prev);
    void moveAfter(SList* position, SList* node, SList* prev);
    void moveBefore(SList* position, SList* node, SList* prev);
    void moveToTail(SList* node);
    void removeAndDelete(SList* node, SList* prev);
    // Takes the first node out into out; false, with out null, when the list is empty.
    bool popHead(SList** out);
    void deleteAll();
    int count() const;

private:
    SList* first = nullptr;   // head, or next
    SList* last = nullptr;    // tail; unused on a node
};
