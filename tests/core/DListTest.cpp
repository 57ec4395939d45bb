/*
 * Checks the order, links, count and ownership rules of DList and OwnedDList. Each table row runs
 * as a test of its own: it builds a, b, c, applies one lambda and compares the resulting order and
 * count, while some lambdas also check return values on the way. The separate tests cover empty
 * lists, walking while removing, and who deletes the nodes, for which Node counts its own
 * destructions.
 */
#include "core/DList.h"
#include "core/OwnedDList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dlisttest {

// DList is the type of the list as well as of its nodes, so a Node is linked through its base and
// cast back when its id is needed.
struct Node : DList {
    explicit Node(char id, int* deletions = nullptr) : id(id), deletions(deletions) {}
    // The destructor overrides a virtual one, so a delete through a DList pointer is counted as
    // well. Nodes made without a counter are not counted.
    ~Node() override
    {
        if (deletions)
            ++*deletions;
    }
    char id;
    int* deletions;
};

// The ids from head to tail, checked against the walk from tail to head.
std::string order(const DList& list)
{
    std::string forward;
    for (DList* n = list.head(); n; n = n->next())
        forward += static_cast<Node*>(n)->id;
    std::string backward;
    for (DList* n = list.tail(); n; n = n->prev())
        backward.insert(backward.begin(), static_cast<Node*>(n)->id);
    EXPECT_EQ(forward, backward) << "links disagree";
    return forward;
}

struct DListCase {
    const char* name;
    // The position comes first and the node second: insertAfter(n[1], n[3]) puts d after b. The
    // moves read the same way, so moveAfter(n[2], n[0]) puts a after c and gives "bca".
    void (*apply)(DList& list, Node* n[5]);   // n[0..2] = a, b, c in the list; n[3], n[4] = d, e outside
    const char* expected;
};

const DListCase dlistCases[] = {
    {"AddHead", [](DList& l, Node* n[]) { EXPECT_EQ(l.addHead(n[3]), n[3]); }, "dabc"},
    {"AddTail", [](DList& l, Node* n[]) { l.addTail(n[3]); }, "abcd"},
    {"InsertAfterNullIsHead", [](DList& l, Node* n[]) { l.insertAfter(nullptr, n[3]); }, "dabc"},
    {"InsertAfterMiddle", [](DList& l, Node* n[]) { l.insertAfter(n[1], n[3]); }, "abdc"},
    {"InsertAfterTail", [](DList& l, Node* n[]) { l.insertAfter(n[2], n[3]); }, "abcd"},
    {"InsertAfterNullNode", [](DList& l, Node* n[]) { l.insertAfter(n[1], nullptr); }, "abc"},
    {"InsertBeforeNullIsTail", [](DList& l, Node* n[]) { l.insertBefore(nullptr, n[3]); }, "abcd"},
    {"InsertBeforeHead", [](DList& l, Node* n[]) { l.insertBefore(n[0], n[3]); }, "dabc"},
    {"InsertBeforeMiddle", [](DList& l, Node* n[]) { l.insertBefore(n[2], n[3]); }, "abdc"},
    {"InsertBeforeNullNode", [](DList& l, Node*[]) { l.insertBefore(nullptr, nullptr); }, "abc"},
    {"RemoveHead", [](DList& l, Node* n[]) { EXPECT_EQ(l.remove(n[0]), n[1]); }, "bc"},
    {"RemoveTail", [](DList& l, Node* n[]) { EXPECT_EQ(l.remove(n[2]), nullptr); }, "ab"},
    {"RemoveKeepsTheNodesLinks", [](DList& l, Node* n[]) {
         // The list closes up to "ac", yet b still points at a and c. Code that holds a removed
         // node must therefore not take its links as a sign that it is in a list.
         l.remove(n[1]);
         EXPECT_EQ(n[1]->next(), n[2]);
         EXPECT_EQ(n[1]->prev(), n[0]);
     }, "ac"},
    {"RemoveNull", [](DList& l, Node*[]) { EXPECT_EQ(l.remove(nullptr), nullptr); }, "abc"},
    {"MoveAfter", [](DList& l, Node* n[]) { l.moveAfter(n[2], n[0]); }, "bca"},
    {"MoveBefore", [](DList& l, Node* n[]) { l.moveBefore(n[0], n[2]); }, "cab"},
    {"MoveToHead", [](DList& l, Node* n[]) { l.moveToHead(n[2]); }, "cab"},
    {"MoveToTail", [](DList& l, Node* n[]) { l.moveToTail(n[0]); }, "bca"},
    {"MoveToTailOfTail", [](DList& l, Node* n[]) { l.moveToTail(n[2]); }, "abc"},
    {"PopHead", [](DList& l, Node* n[]) {
         // The popped node comes back through the pointer, while the return value only tells
         // whether there was one.
         DList* out = nullptr;
         EXPECT_TRUE(l.popHead(&out));
         EXPECT_EQ(out, n[0]);
     }, "bc"},
};

class DListTable : public ::testing::TestWithParam<DListCase> {};

TEST_P(DListTable, LeavesTheExpectedOrder)
{
    Node a('a'), b('b'), c('c'), d('d'), e('e');
    Node* n[5] = {&a, &b, &c, &d, &e};
    DList list;
    list.addTail(&a);
    list.addTail(&b);
    list.addTail(&c);
    GetParam().apply(list, n);
    EXPECT_EQ(order(list), GetParam().expected);
    EXPECT_EQ(list.count(), static_cast<int>(std::string(GetParam().expected).size()));
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Operations, DListTable, ::testing::ValuesIn(dlistCases),
                         [](const ::testing::TestParamInfo<DListCase>& info) { return info.param.name; });

TEST(DListTest, EmptyListEdges)
{
    DList list;
    // Starting from a non-null pointer shows that a failed popHead() itself sets the result to
    // null.
    DList* out = &list;
    EXPECT_FALSE(list.popHead(&out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(list.count(), 0);

    Node a('a');
    list.insertBefore(nullptr, &a);
    EXPECT_EQ(list.head(), &a);
    EXPECT_EQ(list.tail(), &a);
    // remove() returns the follower, and the only node has none.
    EXPECT_EQ(list.remove(&a), nullptr);
    EXPECT_EQ(list.head(), nullptr);
    EXPECT_EQ(list.tail(), nullptr);
}

TEST(DListTest, WalkingWithRemoveVisitsAndUnlinksEveryNodeOnce)
{
    Node a('a'), b('b'), c('c');
    DList list;
    list.addTail(&a);
    list.addTail(&b);
    list.addTail(&c);
    std::string visited;
    // The step expression unlinks the current node and goes on with the follower it returns, so
    // the loop ends with the list empty.
    for (DList* n = list.head(); n; n = list.remove(n))
        visited += static_cast<Node*>(n)->id;
    EXPECT_EQ(visited, "abc");
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.tail(), nullptr);
}

TEST(DListTest, DeletingOperationsFreeExactlyTheirNodes)
{
    // One counter runs through all three blocks: 3 after the heap nodes, 4 after the local one, 6
    // after the owned ones.
    int deletions = 0;
    {
        DList list;
        list.addTail(new Node('a', &deletions));
        Node* b = new Node('b', &deletions);
        list.addTail(b);
        list.addTail(new Node('c', &deletions));
        list.removeAndDelete(b);
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(order(list), "ac");
        // One node is already gone, so deleting the remaining a and c brings the count to 3. The
        // list must be usable as an empty one afterwards.
        list.deleteAll();
        EXPECT_EQ(deletions, 3);
        EXPECT_EQ(list.head(), nullptr);
        EXPECT_EQ(list.tail(), nullptr);
    }
    {
        // Declared before the list, so the list is destroyed first and its destructor meets a live
        // node. Had it deleted that node, the count would pass 4.
        Node kept('k', &deletions);
        DList plain;
        plain.addTail(&kept);
    }   // a plain list leaves its nodes alone; kept dies as a local
    EXPECT_EQ(deletions, 4);
    {
        // The destructor of this list deletes what is still linked, so its nodes must come from
        // new and must not be deleted elsewhere.
        OwnedDList owned;
        owned.addTail(new Node('x', &deletions));
        owned.addTail(new Node('y', &deletions));
    }
    EXPECT_EQ(deletions, 6);
}

} // namespace dlisttest
