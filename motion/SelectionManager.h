#pragma once
// The selection manager: an unordered list of (key, bits, tag) entries taken from a pool of
// fixed-size nodes, with searches by key, by masked bits and by tag, and a cursor for walking the
// matches. Keys are item record addresses for the item store's entries.

#include <cstdint>
#include <memory>
#include <vector>

class SelectionManager {
public:
    struct Node {
        std::uintptr_t key = 0;
        std::uint32_t bits = 0;
        std::uint32_t tag = 0;
        Node* next = nullptr;
    };
    static constexpr int NodesPerPage = 256;
    static constexpr std::uint32_t AnyTag = 0xFFFFFFFFu;

    SelectionManager();
    ~SelectionManager();
    SelectionManager(const SelectionManager&) = delete;
    SelectionManager& operator=(const SelectionManager&) = delete;

    Node* takeNode();
    // First node with key, bits & mask == bits and tag (AnyTag: any); remembers its predecessor.
    Node* find(std::uintptr_t key, std::uint32_t bits, std::uint32_t tag, std::uint32_t mask);
    Node* add(std::uintptr_t key, std::uint32_t bits, std::uint32_t tag);
    // Unlinks and frees the node the last find returned; returns it.
    Node* unlinkFound(Node* node);
    void addUnique(std::uintptr_t key, std::uint32_t bits, std::uint32_t tag, std::uint32_t mask);
    void remove(std::uintptr_t key, std::uint32_t bits, std::uint32_t tag, std::uint32_t mask);
    // Frees the first match and answers 0, or adds {key, bits & mask, tag} and answers 1.
    int toggle(std::uintptr_t key, std::uint32_t bits, std::uint32_t tag, std::uint32_t mask);
    Node* findFirst(std::uint32_t bits, std::uint32_t mask);
    Node* findNext();
    Node* findFirstByTag(std::uint32_t tag);
    Node* findNextByTag();
    Node* findFirstByBitsAndTag(std::uint32_t bits, std::uint32_t tag, std::uint32_t mask);
    Node* findNextByBitsAndTag();
    void removeAllByTag(std::uint32_t tag);
    void removeAllByBitsAndTag(std::uint32_t bits, std::uint32_t tag, std::uint32_t mask);
    void rewind() { cursor_ = active_; }
    void skip()
    {
        if (cursor_)
            cursor_ = cursor_->next;
    }

    int pageCount() const { return static_cast<int>(pages_.size()); }
    int count() const;

private:
    enum class Walk { Bits, Tag, BitsAndTag };
    void freeNode(Node* node);
    // Unlinks node (searched from the head) and frees it; a walk's cursor on it moves back.
    void unlinkAndFree(Node* node);
    Node* walkFrom(Node* node);

    std::vector<std::unique_ptr<Node[]>> pages_;
    Node* free_ = nullptr;
    Node* active_ = nullptr;
    Node* predecessor_ = nullptr;
    Node* cursor_ = nullptr;
    Node* walkNext_ = nullptr;
    Walk walk_ = Walk::Bits;
    std::uint32_t walkBits_ = 0;
    std::uint32_t walkTag_ = 0;
    std::uint32_t walkMask_ = 0;
};

// Published by the constructor; null while none exists.
extern SelectionManager* selectionManager;
