/*
 * Implements the tree-view control's state and message procedure without drawing anything. Each
 * window has its own Tree, found by window handle, whose items live in a map under numeric keys
 * that double as the handles callers hold. Messages reach treeProc, which edits or queries that
 * tree; visibleTreeRows flattens it for display, and user actions come in through pickTreeItem and
 * toggleTreeItem. Links are stored twice, as a parent key in the child and as an ordered child
 * list in the parent, and both must change together.
 */
#include "platform/win/TreeView.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>

#include "platform/win/Controls.h"
#include "platform/win/Window.h"

namespace win {
namespace {

using Key = std::uintptr_t;   // an item's handle as a number; 0 stands for the root level

// parent must be 0 or a key in the same tree, and the item's own key must stand exactly once in
// its parent's children, or in roots when parent is 0.
struct Node {
    std::string text;
    LPARAM value = 0;
    Key parent = 0;
    std::vector<Key> children;
    bool expanded = false;
};

struct Tree {
    std::map<Key, Node> nodes;
    std::vector<Key> roots;
    Key selected = 0;
    // Only rises, even when the tree is emptied, so a deleted item's handle is not given to a
    // later item. Starting at 1 keeps 0 free for "no item".
    Key next = 1;
};

std::map<HWND, Tree>& trees()
{
    static std::map<HWND, Tree> map;
    return map;
}

Key keyOf(HTREEITEM item) { return reinterpret_cast<Key>(item); }
HTREEITEM itemOf(Key key) { return reinterpret_cast<HTREEITEM>(key); }

// Looks the handle up as a number and never follows it as a pointer, so null, stale and special
// handles such as TVI_ROOT just give null.
Node* nodeOf(Tree& tree, HTREEITEM item)
{
    auto it = tree.nodes.find(keyOf(item));
    return it == tree.nodes.end() ? nullptr : &it->second;
}

// A non-zero parent must exist, since operator[] would otherwise add an empty node.
std::vector<Key>& siblingsOf(Tree& tree, Key parent) { return parent ? tree.nodes[parent].children : tree.roots; }

// An insert answers the new item, or null when the parent is not an item of this tree.
LRESULT insert(Tree& tree, const TVINSERTSTRUCTA* insert)
{
    if (!insert)
        return 0;
    Key parent = 0;
    if (insert->hParent && insert->hParent != TVI_ROOT) {
        if (!nodeOf(tree, insert->hParent))
            return 0;
        parent = keyOf(insert->hParent);
    }
    Node node;
    node.parent = parent;
    if ((insert->item.mask & TVIF_TEXT) && insert->item.pszText)
        node.text = insert->item.pszText;
    if (insert->item.mask & TVIF_PARAM)
        node.value = insert->item.lParam;
    if (insert->item.mask & TVIF_STATE)
        node.expanded = (insert->item.state & insert->item.stateMask & TVIS_EXPANDED) != 0;
    const Key key = tree.next++;
    std::vector<Key>& siblings = siblingsOf(tree, parent);
    auto at = siblings.end();
    if (insert->hInsertAfter == TVI_FIRST) {
        at = siblings.begin();
    } else if (insert->hInsertAfter == TVI_SORT) {
        // Stops at the first sibling that sorts after the new text, ignoring case, so equal texts
        // keep their insertion order: "bow" into Axe, Bow, Sword lands third. This relies on the
        // siblings being sorted already.
        at = std::find_if(siblings.begin(), siblings.end(), [&](Key k) {
            return strcasecmp(node.text.c_str(), tree.nodes[k].text.c_str()) < 0;
        });
    } else if (insert->hInsertAfter && insert->hInsertAfter != TVI_LAST) {
        // An unknown sibling leaves at on the end, so the item is appended.
        at = std::find(siblings.begin(), siblings.end(), keyOf(insert->hInsertAfter));
        if (at != siblings.end())
            ++at;
    }
    siblings.insert(at, key);
    tree.nodes.emplace(key, std::move(node));
    return static_cast<LRESULT>(key);
}

void erase(Tree& tree, Key key)
{
    auto it = tree.nodes.find(key);
    if (it == tree.nodes.end())
        return;
    // A copy, because each nested call removes its child from the original list.
    const std::vector<Key> children = it->second.children;
    for (Key child : children)
        erase(tree, child);
    std::vector<Key>& siblings = siblingsOf(tree, it->second.parent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), key), siblings.end());
    // Runs for descendants too, so deleting an ancestor of the selected item leaves no stale
    // selection; the parent gets no notification of it.
    if (tree.selected == key)
        tree.selected = 0;
    tree.nodes.erase(key);
}

Key nextItem(Tree& tree, WPARAM code, HTREEITEM item)
{
    const Key key = keyOf(item);
    const Node* node = nodeOf(tree, item);
    switch (code) {
    case TVGN_ROOT:
        return tree.roots.empty() ? 0 : tree.roots.front();
    case TVGN_CARET:
        return tree.selected;
    case TVGN_CHILD:
        if (!item || item == TVI_ROOT)
            return tree.roots.empty() ? 0 : tree.roots.front();
        return node && !node->children.empty() ? node->children.front() : 0;
    case TVGN_PARENT:
        return node ? node->parent : 0;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        if (!node)
            return 0;
        const std::vector<Key>& siblings = siblingsOf(tree, node->parent);
        auto at = std::find(siblings.begin(), siblings.end(), key);
        // With siblings 1, 4, 7, the next of 4 is 7, the previous is 1, and the next of 7 is 0.
        if (code == TVGN_NEXT)
            return at + 1 < siblings.end() ? *(at + 1) : 0;
        return at > siblings.begin() ? *(at - 1) : 0;
    }
    default:
        return 0;
    }
}

// Key 0 gives a null handle with zero value and state, which is how a notification says "no item".
// The text is left out, and the mask says so.
TVITEMA describe(const Tree& tree, Key key)
{
    TVITEMA item;
    item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    item.hItem = itemOf(key);
    auto it = tree.nodes.find(key);
    if (it != tree.nodes.end()) {
        item.lParam = it->second.value;
        item.state = (it->second.expanded ? TVIS_EXPANDED : 0) | (tree.selected == key ? TVIS_SELECTED : 0);
    }
    return item;
}

void notify(HWND window, Tree& tree, int code, UINT action, Key before, Key after)
{
    NMTREEVIEWA note;
    note.hdr.hwndFrom = window;
    note.hdr.idFrom = static_cast<std::uintptr_t>(getDlgCtrlID(window));
    note.hdr.code = code;
    note.action = action;
    note.itemOld = describe(tree, before);
    note.itemNew = describe(tree, after);
    // sendMessage returns after the parent has handled the message, so note can live on the stack;
    // a parent must copy what it wants to keep.
    sendMessage(getParent(window), WM_NOTIFY, note.hdr.idFrom, reinterpret_cast<LPARAM>(&note));
}

// Stores the new selection before notifying, so a parent that asks for the caret item meanwhile
// gets the new one. It notifies even when the item was selected already.
void select(HWND window, Key key, UINT action)
{
    Tree& tree = trees()[window];
    const Key before = tree.selected;
    tree.selected = key;
    notify(window, tree, TVN_SELCHANGEDA, action, before, key);
}

LRESULT getItem(Tree& tree, TVITEMA* item)
{
    const Node* node = item ? nodeOf(tree, item->hItem) : nullptr;
    if (!node)
        return FALSE;
    if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        // One byte is kept for the terminator: with cchTextMax 5, "Weapons" is copied as "Weap".
        const std::size_t n = std::min(node->text.size(), static_cast<std::size_t>(item->cchTextMax) - 1);
        std::memcpy(item->pszText, node->text.data(), n);
        item->pszText[n] = 0;
    }
    if (item->mask & TVIF_PARAM)
        item->lParam = node->value;
    // A zero stateMask asks for all state bits.
    if (item->mask & TVIF_STATE)
        item->state = describe(tree, keyOf(item->hItem)).state & (item->stateMask ? item->stateMask : ~0u);
    if (item->mask & TVIF_CHILDREN)
        item->cChildren = node->children.empty() ? 0 : 1;
    return TRUE;
}

LRESULT setItem(Tree& tree, const TVITEMA* item)
{
    Node* node = item ? nodeOf(tree, item->hItem) : nullptr;
    if (!node)
        return FALSE;
    if (item->mask & TVIF_TEXT)
        node->text = item->pszText ? item->pszText : "";
    if (item->mask & TVIF_PARAM)
        node->value = item->lParam;
    // Only the expanded bit can be set here; selection changes through TVM_SELECTITEM.
    if ((item->mask & TVIF_STATE) && (item->stateMask & TVIS_EXPANDED))
        node->expanded = (item->state & TVIS_EXPANDED) != 0;
    return TRUE;
}

LRESULT treeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Creates an empty tree at the window's first message.
    Tree& tree = trees()[window];
    switch (message) {
    case TVM_INSERTITEMA:
        return insert(tree, reinterpret_cast<const TVINSERTSTRUCTA*>(lParam));
    case TVM_DELETEITEM: {
        const auto item = reinterpret_cast<HTREEITEM>(lParam);
        if (!item || item == TVI_ROOT) {
            tree.nodes.clear();
            tree.roots.clear();
            tree.selected = 0;
            return TRUE;
        }
        if (!nodeOf(tree, item))
            return FALSE;
        erase(tree, keyOf(item));
        return TRUE;
    }
    case TVM_EXPAND: {
        Node* node = nodeOf(tree, reinterpret_cast<HTREEITEM>(lParam));
        if (!node)
            return FALSE;
        // The low two bits pick the action, and anything but expand or toggle closes the item. No
        // notification goes out, unlike in toggleTreeItem.
        const WPARAM action = wParam & 0x3;
        node->expanded = action == TVE_EXPAND || (action == TVE_TOGGLE && !node->expanded);
        return TRUE;
    }
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(tree.nodes.size());
    case TVM_GETNEXTITEM:
        return static_cast<LRESULT>(nextItem(tree, wParam, reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: {
        const auto item = reinterpret_cast<HTREEITEM>(lParam);
        // A null item is accepted and clears the selection.
        if (wParam != TVGN_CARET || (item && !nodeOf(tree, item)))
            return FALSE;
        select(window, keyOf(item), TVC_UNKNOWN);
        return TRUE;
    }
    case TVM_GETITEMA:
        return getItem(tree, reinterpret_cast<TVITEMA*>(lParam));
    case TVM_SETITEMA:
        return setItem(tree, reinterpret_cast<const TVITEMA*>(lParam));
    case TVM_ENSUREVISIBLE: {
        // Opens every ancestor; nothing scrolls.
        const Node* node = nodeOf(tree, reinterpret_cast<HTREEITEM>(lParam));
        // Starts at the parent, so the item's own expanded state stays as it was.
        for (Key up = node ? node->parent : 0; up; up = tree.nodes[up].parent)
            tree.nodes[up].expanded = true;
        return FALSE;
    }
    case WM_DESTROY:
        // tree refers to the erased entry from here on, so nothing may use it before the return.
        trees().erase(window);
        return 0;
    default:
        return defWindowProc(window, message, wParam, lParam);
    }
}

// Walks depth first, each parent before its children. A closed item's subtree is skipped but keeps
// its own states, so reopening the item shows it as before.
void addRows(const Tree& tree, const std::vector<Key>& level, int depth, std::vector<TreeRow>& rows)
{
    for (Key key : level) {
        const Node& node = tree.nodes.at(key);
        rows.push_back(TreeRow{itemOf(key), depth, node.text, !node.children.empty(), node.expanded, tree.selected == key});
        if (node.expanded)
            addRows(tree, node.children, depth + 1, rows);
    }
}

} // namespace

void registerTreeViewClass()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASSA c{};
    c.lpfnWndProc = treeProc;
    c.lpszClassName = "SysTreeView32";
    registerClass(c);
}

std::vector<TreeRow> visibleTreeRows(HWND tree)
{
    std::vector<TreeRow> rows;
    // find, unlike operator[], adds no tree for a window that has none.
    auto it = trees().find(tree);
    if (it != trees().end() && isWindow(tree))
        addRows(it->second, it->second.roots, 0, rows);
    return rows;
}

void pickTreeItem(HWND window, HTREEITEM item)
{
    auto it = trees().find(window);
    if (it != trees().end() && nodeOf(it->second, item))
        select(window, keyOf(item), TVC_BYMOUSE);
}

void toggleTreeItem(HWND window, HTREEITEM item)
{
    auto it = trees().find(window);
    Node* node = it == trees().end() ? nullptr : nodeOf(it->second, item);
    if (!node)
        return;
    node->expanded = !node->expanded;
    notify(window, it->second, TVN_ITEMEXPANDEDA, node->expanded ? TVE_EXPAND : TVE_COLLAPSE, 0, keyOf(item));
}

} // namespace win
