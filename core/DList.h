#pragma once

// Intrusive doubly linked list. One class serves as list head and as node: on a head the two links
// are head and tail, on a node next and prev. A node is in at most one list at a time; the list
// never allocates and, but for deleteAll and removeAndDelete, never frees. Operations are called on
// the head; position and node arguments must be in that list (they are not searched for).
class DList {
public:
    DList() = default;
    // Leaves any nodes alone.
    virtual ~DList() = default;

    DList(const DList&) = delete;
    DList& operator=(const DList&) = delete;

    // As a list head.
    DList* head() const { return first; }
    DList* tail() const { return second; }
    // As a node.
    DList* next() const { return first; }
    DList* prev() const { return second; }

    DList* addHead(DList* node);
    void addTail(DList* node);
    // A null position means the head; a null node does nothing.
    void insertAfter(DList* position, DList* node);
    // A null position means the tail; a null node does nothing.
    void insertBefore(DList* position, DList* node);
    void moveAfter(DList* position, DList* node);
    void moveBefore(DList* position, DList* node);
    void moveToHead(DList* node);
    void moveToTail(DList* node);
    // Unlinks node and answers its former successor (null for a null node). The node's own links
    // are left as they were, so a walk may go on from the answer.
    DList* remove(DList* node);
    void removeAndDelete(DList* node);
    // Takes the first node out into out; false, with out null, when the list is empty.
    bool popHead(DList** out);
    void deleteAll();
    int count() const;

private:
    DList* first = nullptr;    // head, or next
    DList* second = nullptr;   // tail, or prev
};
