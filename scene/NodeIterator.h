#pragma once
// Walks an element's nodes in flat order: first positions on the root, next follows flatNext.

class Element;
class ElementInstance;

class NodeIterator {
public:
    explicit NodeIterator(const Element* element = nullptr) : element_(element) {}
    void bind(const Element* element) { element_ = element; current_ = nullptr; }
    // Positions on the root; false when the element has none.
    bool first();
    ElementInstance* get() const { return current_; }
    // The next node in flat order, null at the end.
    ElementInstance* next();

private:
    const Element* element_;
    ElementInstance* current_ = nullptr;
};
