#pragma once
// The tree-view control ("SysTreeView32"): items with a text, a 32-bit value, children and an
// expanded state, kept in the layer and answered through the tree-view messages. Selecting or
// expanding an item by the user notifies the parent with WM_NOTIFY (TVN_SELCHANGEDA,
// TVN_ITEMEXPANDEDA). Drawn by the periphery painter. Main thread only.

#include <string>
#include <vector>

#include "platform/win/ControlTypes.h"

namespace win {

struct TreeItemTag;
using HTREEITEM = TreeItemTag*;

inline HTREEITEM treeSpecial(std::intptr_t value) { return reinterpret_cast<HTREEITEM>(value); }
inline const HTREEITEM TVI_ROOT = treeSpecial(-0x10000);
inline const HTREEITEM TVI_FIRST = treeSpecial(-0x0FFFF);
inline const HTREEITEM TVI_LAST = treeSpecial(-0x0FFFE);
inline const HTREEITEM TVI_SORT = treeSpecial(-0x0FFFD);

constexpr UINT TVM_INSERTITEMA = 0x1100;
constexpr UINT TVM_DELETEITEM = 0x1101;
constexpr UINT TVM_EXPAND = 0x1102;
constexpr UINT TVM_GETCOUNT = 0x1105;
constexpr UINT TVM_GETNEXTITEM = 0x110A;
constexpr UINT TVM_SELECTITEM = 0x110B;
constexpr UINT TVM_GETITEMA = 0x110C;
constexpr UINT TVM_SETITEMA = 0x110D;
constexpr UINT TVM_ENSUREVISIBLE = 0x1114;

constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_CHILDREN = 0x0040;
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_EXPANDED = 0x0020;

constexpr WPARAM TVGN_ROOT = 0x0;
constexpr WPARAM TVGN_NEXT = 0x1;
constexpr WPARAM TVGN_PREVIOUS = 0x2;
constexpr WPARAM TVGN_PARENT = 0x3;
constexpr WPARAM TVGN_CHILD = 0x4;
constexpr WPARAM TVGN_CARET = 0x9;

constexpr WPARAM TVE_COLLAPSE = 0x1;
constexpr WPARAM TVE_EXPAND = 0x2;
constexpr WPARAM TVE_TOGGLE = 0x3;

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;

constexpr int TVN_SELCHANGEDA = -402;
constexpr int TVN_ITEMEXPANDEDA = -406;
constexpr UINT TVC_UNKNOWN = 0x0;
constexpr UINT TVC_BYMOUSE = 0x1;

struct TVITEMA {
    UINT mask = 0;
    HTREEITEM hItem = nullptr;
    UINT state = 0;
    UINT stateMask = 0;
    char* pszText = nullptr;   // TVM_GETITEMA copies at most cchTextMax - 1 characters into it
    int cchTextMax = 0;
    int iImage = 0;
    int iSelectedImage = 0;
    int cChildren = 0;
    LPARAM lParam = 0;
};

struct TVINSERTSTRUCTA {
    HTREEITEM hParent = nullptr;       // null or TVI_ROOT: a root item
    HTREEITEM hInsertAfter = nullptr;  // TVI_FIRST, TVI_LAST (null too), TVI_SORT or a sibling
    TVITEMA item;
};

struct NMHDR {
    HWND hwndFrom = nullptr;
    std::uintptr_t idFrom = 0;
    int code = 0;
};

struct NMTREEVIEWA {
    NMHDR hdr;
    UINT action = 0;
    TVITEMA itemOld;
    TVITEMA itemNew;
    POINT ptDrag;
};

// Registers "SysTreeView32" once (with the other control classes).
void registerTreeViewClass();

// What the painter reads of a tree: its items in display order, each with its depth.
struct TreeRow {
    HTREEITEM item = nullptr;
    int depth = 0;
    std::string text;
    bool hasChildren = false;
    bool expanded = false;
    bool selected = false;
};
// The rows of every item whose ancestors are all expanded.
std::vector<TreeRow> visibleTreeRows(HWND tree);
// What the user does: selects an item (TVN_SELCHANGEDA by mouse) or toggles it open or shut
// (TVN_ITEMEXPANDEDA).
void pickTreeItem(HWND tree, HTREEITEM item);
void toggleTreeItem(HWND tree, HTREEITEM item);

} // namespace win
