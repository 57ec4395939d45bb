/*
 * Checks that a CursorList keeps its order, links, count and cursor right through adding,
 * inserting, removing and walking. A table of cases puts the cursor on one node of a fresh a, b, c
 * list, applies an edit and compares the outcome. The fixture tests after it cover what takes
 * several steps, such as removing nodes while iterating or passing nodes of another list. The
 * nodes are locals or fixture members that the list only links, and a one-letter id stands for
 * each in the expected strings.
 */
#include "core/CursorList.h"
#include "core/ListNode.h"

#include <gtest/gtest.h>

#include <string>

namespace cursorlisttest {

struct Node : ListNode {
    explicit Node(char id) : id(id) {}
    char id;
};

// Null becomes '-', which is no node's id, so "no cursor" can be compared like any other
// expectation. The cast holds because each list in these tests is filled with Node objects only.
char idOf(const ListNode* n)
{
    return n ? static_cast<const Node*>(n)->id : '-';
}

// The ids from head to tail, checked against the walk from tail to head.
std::string order(const CursorList& list)
{
    std::string forward;
    for (ListNode* n = list.head(); n; n = n->next())
        forward += idOf(n);
    std::string backward;
    // The walk meets c, b, a, and inserting at the front builds "c", "bc", "abc", so a sound list
    // gives the same string both ways. A next link updated without its matching prev makes the two
    // differ.
    for (ListNode* n = list.tail(); n; n = n->prev())
        backward.insert(backward.begin(), idOf(n));
    EXPECT_EQ(forward, backward) << "links disagree";
    return forward;
}

class CursorListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.addTail(&a);
        list.addTail(&b);
        list.addTail(&c);
    }

    // Members are destroyed in reverse order, so the list goes before the nodes it links. SetUp
    // leaves d out, which gives tests an unlinked node to add.
    Node a{'a'}, b{'b'}, c{'c'}, d{'d'};
    CursorList list;
};

struct CursorCase {
    const char* name;
    // Must be 'a', 'b' or 'c', since the walk in the table test looks for it in the starting list.
    char cursorBefore;   // set with first/next before the operation
    void (*apply)(CursorList& list, Node* n[4]);   // n = a, b, c in the list, d outside
    const char* expectedOrder;
    char expectedCursor;   // '-' for none
};

const CursorCase cursorCases[] = {
    {"AddHead", 'b', [](CursorList& l, Node* n[]) { l.addHead(n[3]); }, "dabc", 'b'},
    {"AddTail", 'b', [](CursorList& l, Node* n[]) { l.addTail(n[3]); }, "abcd", 'b'},
    {"InsertAfterTailBecomesTail", 'a', [](CursorList& l, Node* n[]) { l.insertAfter(n[3], n[2]); }, "abcd", 'a'},
    {"InsertAfterMiddle", 'a', [](CursorList& l, Node* n[]) { l.insertAfter(n[3], n[0]); }, "adbc", 'a'},
    {"InsertBeforeHeadBecomesHead", 'a', [](CursorList& l, Node* n[]) { l.insertBefore(n[3], n[0]); }, "dabc", 'a'},
    {"InsertBeforeMiddle", 'a', [](CursorList& l, Node* n[]) { l.insertBefore(n[3], n[2]); }, "abdc", 'a'},
    {"InsertAtNullPositionDoesNothing", 'a', [](CursorList& l, Node* n[]) {
         // A null position is no shorthand for either end here: d stays out and the order remains
         // "abc".
         l.insertAfter(n[3], nullptr);
         l.insertBefore(n[3], nullptr);
     }, "abc", 'a'},
    {"RemoveCursorMovesItToTheHead", 'c', [](CursorList& l, Node* n[]) { l.remove(n[2]); }, "ab", 'a'},
    {"RemoveOtherKeepsTheCursor", 'c', [](CursorList& l, Node* n[]) { l.remove(n[0]); }, "bc", 'c'},
    {"RemoveCursorHeadMovesItToTheNewHead", 'a', [](CursorList& l, Node* n[]) { l.remove(n[0]); }, "bc", 'b'},
    {"RemoveStrangerDoesNothing", 'a', [](CursorList& l, Node* n[]) { l.remove(n[3]); }, "abc", 'a'},
    {"RemoveKeepCursorMovesBack", 'b', [](CursorList& l, Node* n[]) { l.removeKeepCursor(n[1]); }, "ac", 'a'},
    {"RemoveKeepCursorAtHeadMovesForward", 'a', [](CursorList& l, Node* n[]) { l.removeKeepCursor(n[0]); },
     "bc", 'b'},
    {"RemoveKeepCursorOfTheLastEmpties", 'a', [](CursorList& l, Node* n[]) {
         // The cursor rests on a while b and c go, so only the last removal takes its node away
         // and leaves it with nowhere to move.
         l.removeKeepCursor(n[1]);
         l.removeKeepCursor(n[2]);
         l.removeKeepCursor(n[0]);
     }, "", '-'},
};

TEST(CursorListTable, LeavesTheExpectedOrderAndCursor)
{
    for (const CursorCase& k : cursorCases) {
        Node na('a'), nb('b'), nc('c'), nd('d');
        Node* n[4] = {&na, &nb, &nc, &nd};
        CursorList l;
        l.addTail(&na);
        l.addTail(&nb);
        l.addTail(&nc);
        // Walking is what places the cursor: for 'b', first() gives a, which differs, and next()
        // gives b, which ends the loop. An id that is not in the list runs to null, where the
        // assertion stops the test instead of looping on.
        for (ListNode* it = l.first(); idOf(it) != k.cursorBefore; it = l.next())
            ASSERT_NE(it, nullptr) << k.name;
        k.apply(l, n);
        EXPECT_EQ(order(l), k.expectedOrder) << k.name;
        EXPECT_EQ(idOf(l.cursor()), k.expectedCursor) << k.name;
        // The count is compared with the length of the expected order, so a count that drifts from
        // the links fails even when the order is right.
        EXPECT_EQ(l.count(), static_cast<int>(std::string(k.expectedOrder).size())) << k.name;
    }
}

TEST_F(CursorListTest, FirstLastNextPrevAndNth)
{
    EXPECT_EQ(list.first(), &a);
    // Stepping off either end returns null but leaves the cursor where it was, so prev() still
    // works after next() has run out.
    EXPECT_EQ(list.prev(), nullptr);
    EXPECT_EQ(list.cursor(), &a) << "unchanged at the start";
    EXPECT_EQ(list.next(), &b);
    EXPECT_EQ(list.last(), &c);
    EXPECT_EQ(list.next(), nullptr);
    EXPECT_EQ(list.cursor(), &c) << "unchanged at the end";
    EXPECT_EQ(list.prev(), &b);
    EXPECT_EQ(list.nth(0), &a);
    EXPECT_EQ(list.nth(2), &c);
    EXPECT_EQ(list.nth(3), nullptr);
    EXPECT_EQ(list.nth(-1), nullptr);
}

TEST_F(CursorListTest, EmptyListAddMakesHeadTailAndCursorAndDetaches)
{
    CursorList empty;
    // Without a cursor, next() and prev() return null; they do not start at an end of the list.
    EXPECT_EQ(empty.next(), nullptr) << "no cursor set";
    EXPECT_EQ(empty.prev(), nullptr);
    EXPECT_EQ(empty.first(), nullptr);
    empty.addTail(&d);
    EXPECT_EQ(empty.head(), &d);
    EXPECT_EQ(empty.tail(), &d);
    EXPECT_EQ(empty.cursor(), &d);
    EXPECT_EQ(d.next(), nullptr);
    EXPECT_EQ(d.prev(), nullptr);
}

TEST_F(CursorListTest, RemoveKeepCursorDuringIterationContinuesWithTheFollower)
{
    Node e('e');
    list.addTail(&e);   // a b c e
    std::string visited;
    // Removing b puts the cursor back on a, so the next() of the loop header gives c and nothing
    // is skipped or seen twice.
    for (ListNode* n = list.first(); n; n = list.next()) {
        visited += idOf(n);
        if (n == &b)
            list.removeKeepCursor(n);
    }
    EXPECT_EQ(visited, "abce");
    EXPECT_EQ(order(list), "ace");
}

TEST_F(CursorListTest, RemoveKeepCursorOfTheHeadDuringIterationSkipsTheFollower)
{
    std::string visited;
    // The head has no predecessor, so removing a moves the cursor forward to b. The loop header
    // then steps from b to c, and b is never visited.
    for (ListNode* n = list.first(); n; n = list.next()) {
        visited += idOf(n);
        if (n == &a)
            list.removeKeepCursor(n);
    }
    EXPECT_EQ(visited, "ac");
}

TEST_F(CursorListTest, RemoveOfTheCursorRestartsTheIterationAtTheHead)
{
    std::string visited;
    bool removed = false;
    for (ListNode* n = list.first(); n; n = list.next()) {
        visited += idOf(n);
        if (n == &b && !removed) {
            list.remove(n);
            removed = true;
        }
    }
    EXPECT_EQ(visited, "abc");   // b removed; the cursor went back to a, so c follows a
    EXPECT_EQ(order(list), "ac");
}

TEST_F(CursorListTest, PositionsFromAnotherListAreIgnoredAndUnlinkedNodesDetached)
{
    // Another list of three: its middle node's neighbours point back at it as a node of this
    // list's would.
    CursorList other;
    Node x('x'), y('y'), z('z');
    other.addTail(&x);
    other.addTail(&y);
    other.addTail(&z);
    // These two calls leave the cursor of the other list on y, which the end of the test uses to
    // show that the foreign removals did not move it.
    other.first();
    other.next();
    list.insertAfter(&d, &x);
    list.insertBefore(&d, &y);
    EXPECT_EQ(order(list), "abc");
    EXPECT_EQ(order(other), "xyz");

    list.remove(&b);
    EXPECT_EQ(b.next(), nullptr);
    EXPECT_EQ(b.prev(), nullptr);
    // Head, middle and tail are all tried because their links differ: x has no prev, z has no
    // next, and y has both.
    for (Node* foreign : {&x, &y, &z}) {
        list.remove(foreign);   // in another list: left alone
        list.removeKeepCursor(foreign);
    }
    EXPECT_EQ(order(other), "xyz");
    EXPECT_EQ(idOf(other.cursor()), 'y');
    EXPECT_EQ(order(list), "ac");
}

} // namespace cursorlisttest
