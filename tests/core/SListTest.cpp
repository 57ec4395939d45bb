/*
 * Checks an intrusive singly linked list, in which nodes derive from the list class and carry
 * their own link. Each table case starts from the list a, b, c, applies one operation and compares
 * the resulting order; order() also checks that the tail pointer is right. Separate tests cover
 * empty lists and ownership. A plain SList leaves its nodes alone when destroyed, which lets these
 * tests link nodes on the stack, while OwnedSList deletes them.
 */
#include "core/OwnedSList.h"
#include "core/SList.h"

#include <gtest/gtest.h>

#include <string>

namespace slisttest {

struct Node : SList {
    explicit Node(char id, int* deletions = nullptr) : id(id), deletions(deletions) {}
    ~Node() override
    {
        // The counter is optional, so nodes on the stack can go without one while the ownership
        // tests count heap nodes as they die.
        if (deletions)
            ++*deletions;
    }
    char id;
    int* deletions;
};

// The ids from head to tail; also checks that the tail is the last node and ends the list.
std::string order(const SList& list)
{
    std::string ids;
    const SList* last = nullptr;
    for (SList* n = list.head(); n; n = n->next()) {
        // The cast holds because every node these tests link is a Node.
        ids += static_cast<Node*>(n)->id;
        last = n;
    }
    EXPECT_EQ(list.tail(), last) << "tail";
    return ids;
}

// One operation and the order it must leave. The name becomes part of the gtest name, so it must
// be unique and use letters and digits only. The lambdas capture nothing, which lets them convert
// to a plain function pointer.
struct SListCase {
    const char* name;
    void (*apply)(SList& list, Node* n[6]);   // n[0..2] = a, b, c in the list; n[3..5] = d, e, f outside
    const char* expected;
};

const SListCase slistCases[] = {
    {"AddHead", [](SList& l, Node* n[]) { EXPECT_EQ(l.addHead(n[3]), n[3]); }, "dabc"},
    {"AddTail", [](SList& l, Node* n[]) { EXPECT_EQ(l.addTail(n[3]), n[3]); }, "abcd"},
    {"AddNull", [](SList& l, Node*[]) {
         EXPECT_EQ(l.addHead(nullptr), nullptr);
         EXPECT_EQ(l.addTail(nullptr), nullptr);
     }, "abc"},
    {"InsertChainAfterMiddle", [](SList& l, Node* n[]) {
         // The temporary list links d to e, so inserting d brings e along through its next link.
         SList chain;
         chain.addTail(n[3]);
         chain.addTail(n[4]);
         // The return value is the node that followed the insertion point before the call.
         EXPECT_EQ(l.insertAfter(n[0], n[3]), n[1]);
     }, "adebc"},
    {"InsertChainOfThreeAfterTailMakesItsLastTheTail", [](SList& l, Node* n[]) {
         SList chain;
         chain.addTail(n[3]);
         chain.addTail(n[4]);
         chain.addTail(n[5]);
         // The chain goes after the old tail, so nothing followed it and the result is null. The
         // tail must move to f, the end of the chain, not to d.
         EXPECT_EQ(l.insertAfter(n[2], n[3]), nullptr);
     }, "abcdef"},
    {"InsertAfterNullArguments", [](SList& l, Node* n[]) {
         EXPECT_EQ(l.insertAfter(nullptr, n[3]), nullptr);
         EXPECT_EQ(l.insertAfter(n[0], nullptr), nullptr);
     }, "abc"},
    {"InsertBeforeMiddle", [](SList& l, Node* n[]) { l.insertBefore(n[2], n[3]); }, "abdc"},
    {"InsertBeforeHead", [](SList& l, Node* n[]) { l.insertBefore(n[0], n[3]); }, "dabc"},
    {"InsertBeforeNullIsHead", [](SList& l, Node* n[]) { l.insertBefore(nullptr, n[3]); }, "dabc"},
    {"InsertBeforeStrangerIsHead", [](SList& l, Node* n[]) { l.insertBefore(n[4], n[3]); }, "dabc"},
    {"InsertBeforeNullNode", [](SList& l, Node* n[]) { l.insertBefore(n[1], nullptr); }, "abc"},
    {"RemoveSearching", [](SList& l, Node* n[]) {
         // remove returns the successor, so a loop can go on from there, and clears the link of
         // the removed node.
         EXPECT_EQ(l.remove(n[1], nullptr), n[2]);
         EXPECT_EQ(n[1]->next(), nullptr);
     }, "ac"},
    {"RemoveWithPrev", [](SList& l, Node* n[]) { EXPECT_EQ(l.remove(n[2], n[1]), nullptr); }, "ab"},
    {"RemoveWithWrongPrevStillFindsIt", [](SList& l, Node* n[]) { EXPECT_EQ(l.remove(n[2], n[0]), nullptr); },
     "ab"},
    {"RemoveHead", [](SList& l, Node* n[]) { EXPECT_EQ(l.remove(n[0], nullptr), n[1]); }, "bc"},
    {"RemoveStrangerChangesNothing", [](SList& l, Node* n[]) { EXPECT_EQ(l.remove(n[3], nullptr), nullptr); },
     "abc"},
    {"MoveAfter", [](SList& l, Node* n[]) { l.moveAfter(n[2], n[0], nullptr); }, "bca"},
    {"MoveBefore", [](SList& l, Node* n[]) { l.moveBefore(n[0], n[2], n[1]); }, "cab"},
    {"MoveToTail", [](SList& l, Node* n[]) { l.moveToTail(n[0]); }, "bca"},
    {"PopHead", [](SList& l, Node* n[]) {
         SList* out = nullptr;
         EXPECT_TRUE(l.popHead(&out));
         EXPECT_EQ(out, n[0]);
         EXPECT_EQ(n[0]->next(), nullptr);
     }, "bc"},
};

class SListTable : public ::testing::TestWithParam<SListCase> {};

TEST_P(SListTable, LeavesTheExpectedOrder)
{
    // The nodes are declared before the list, so the list is destroyed first and never outlives
    // what it links.
    Node a('a'), b('b'), c('c'), d('d'), e('e'), f('f');
    Node* n[6] = {&a, &b, &c, &d, &e, &f};
    SList list;
    list.addTail(&a);
    list.addTail(&b);
    list.addTail(&c);
    GetParam().apply(list, n);
    EXPECT_EQ(order(list), GetParam().expected);
    EXPECT_EQ(list.count(), static_cast<int>(std::string(GetParam().expected).size()));
}

INSTANTIATE_TEST_SUITE_P(Operations, SListTable, ::testing::ValuesIn(slistCases),
                         [](const ::testing::TestParamInfo<SListCase>& info) { return info.param.name; });

TEST(SListTest, RemovingTheOnlyNodeEmptiesTheList)
{
    Node a('a');
    SList list;
    list.addTail(&a);
    EXPECT_EQ(list.remove(&a, nullptr), nullptr);
    EXPECT_EQ(list.head(), nullptr);
    EXPECT_EQ(list.tail(), nullptr);
}

TEST(SListTest, InsertBeforeAStrangerInAnEmptyListMakesTheOnlyNode)
{
    Node a('a'), stranger('s');
    a.SList::addHead(&stranger);   // a stale next link on a
    SList list;
    list.insertBefore(&stranger, &a);
    EXPECT_EQ(order(list), "a");
    // Had insertBefore kept the stale link, the list would run on into the stranger.
    EXPECT_EQ(a.next(), nullptr);

    // Starting from a non-null pointer proves that popHead writes null when the list is empty.
    SList* out = &a;
    list.remove(&a, nullptr);
    EXPECT_FALSE(list.popHead(&out));
    EXPECT_EQ(out, nullptr);
}

TEST(SListTest, DeletingOperationsFreeExactlyTheirNodes)
{
    int deletions = 0;
    {
        SList list;
        list.addTail(new Node('a', &deletions));
        Node* b = new Node('b', &deletions);
        list.addTail(b);
        list.addTail(new Node('c', &deletions));
        list.removeAndDelete(b, nullptr);
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(order(list), "ac");
        // Deletes a and c, the two left after b, which brings the count to three.
        list.deleteAll();
        EXPECT_EQ(deletions, 3);
        EXPECT_EQ(list.head(), nullptr);
        EXPECT_EQ(list.tail(), nullptr);
    }
    {
        // The closing brace destroys the list and, with it, both nodes, so the count goes from
        // three to five.
        OwnedSList owned;
        owned.addTail(new Node('x', &deletions));
        owned.addHead(new Node('y', &deletions));
    }
    EXPECT_EQ(deletions, 5);
}

} // namespace slisttest
