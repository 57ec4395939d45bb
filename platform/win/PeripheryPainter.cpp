/*
 * Draws dialogs, their controls and pop-up text windows with ImGui from the window tree, and turns
 * clicks and typing back into window messages. paintPeriphery runs one frame: it drops state of
 * windows that are gone, makes the ImGui context on first use, feeds in the pointer and calls
 * layOut, where kindOf decides how a top-level window is drawn and drawChildren walks its
 * controls. The window tree holds the real state: controls are read anew every frame, and ImGui's
 * results serve to notice what the user did. What must last between frames sits in painter.
 */
#include "platform/win/PeripheryPainter.h"

#include <map>
#include <string>
#include <vector>

#include <SDL.h>
#include <imgui.h>

#include "platform/win/Controls.h"
#include "platform/win/Dialogs.h"
#include "platform/win/Drawing.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Timer.h"
#include "platform/win/TreeView.h"
#include "platform/win/Window.h"
#include "platform/win/detail/DialogFonts.h"
#include "platform/win/detail/ImGuiGlRenderer.h"
#include "platform/win/detail/WindowSystem.h"

namespace win {
namespace {

// One instance for the process. A null context means that nothing was painted yet or that
// shutdownPeriphery ran; the next paint then makes a new one. Both maps are keyed by window and
// cleaned at the start of a paint.
struct Painter {
    ImGuiContext* context = nullptr;
    detail::ImGuiGlRenderer renderer;
    std::map<HWND, COLORREF> fills;
    std::map<HWND, std::string> editing;   // text being typed into edit fields
    HDC colourContext = nullptr;           // asked along with the colour messages
} painter;

// COLORREF keeps red in its low byte: 0x00FF8000 is red 0, green 128, blue 255. The result is
// fully opaque.
ImU32 colourOf(COLORREF c) { return IM_COL32(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 255); }

RECT screenRect(HWND window)
{
    RECT r{};
    getWindowRect(window, &r);
    return r;
}

// The parent gets the control's id in the low word of wParam and the code in the high word, with
// the control itself in lParam.
void notify(HWND control, WORD code)
{
    sendMessage(getParent(control), WM_COMMAND, MAKEWPARAM(getDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

// The parent's colour answer for the control: its background is filled with the brush given.
void fillFromColourAnswer(HWND control, const ControlView& view, DWORD type, const RECT& r)
{
    // Stays 0 for controls whose parent is not asked, such as push buttons and owner-drawn
    // buttons, which cover their own background.
    UINT ask = 0;
    switch (view.kind) {
    case ControlView::Static: ask = WM_CTLCOLORSTATIC; break;
    case ControlView::Edit: ask = WM_CTLCOLOREDIT; break;
    case ControlView::ListBox: ask = WM_CTLCOLORLISTBOX; break;
    case ControlView::Button:
        if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_OWNERDRAW)
            ask = WM_CTLCOLORBTN;
        break;
    default: break;
    }
    if (!ask)
        return;
    // Made once and shared by all controls, because the colour messages must carry a device
    // context. Only the brush that comes back is used here.
    if (!painter.colourContext)
        painter.colourContext = createCompatibleDC(nullptr);
    // Set again before every message, since a parent may have left the shared context in another
    // mode.
    setBkMode(painter.colourContext, OPAQUE);
    const auto brush = reinterpret_cast<HBRUSH>(sendMessage(getParent(control), ask,
                                                            reinterpret_cast<WPARAM>(painter.colourContext),
                                                            reinterpret_cast<LPARAM>(control)));
    // Without a brush, or with one that has no plain colour to give, nothing is filled and the
    // ImGui window's background stays.
    COLORREF colour = 0;
    if (brush && getBrushColour(brush, &colour))
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(r.left, r.top), ImVec2(r.right, r.bottom), colourOf(colour));
}

// Shows a block of pixels at (x, y) in its own size.
void drawPixels(const void* key, int x, int y, int width, int height, const COLORREF* pixels)
{
    // The key names the texture: the control for an owner-drawn button, the image for a bitmap, so
    // controls showing the same image use the same key. Without a texture nothing is drawn.
    const std::uintptr_t texture = painter.renderer.surfaceTexture(key, width, height, pixels);
    if (texture)
        ImGui::GetWindowDrawList()->AddImage(reinterpret_cast<ImTextureID>(texture), ImVec2(x, y),
                                             ImVec2(x + width, y + height));
}

// An owner-drawn button: its parent draws it (WM_DRAWITEM) into the button's surface, pressed
// while the pointer holds it.
void drawOwnerButton(HWND control, const RECT& r, ImVec2 size)
{
    // ImGui does not accept an invisible button of zero size, hence at least 1 by 1. The click is
    // handled before the drawing, so the parent already draws what the click led to.
    if (ImGui::InvisibleButton("##owner", ImVec2(size.x > 0 ? size.x : 1, size.y > 0 ? size.y : 1)))
        clickButton(control);
    const bool pressed = ImGui::IsItemActive();
    const HDC dc = getDC(control);
    if (!dc)
        return;
    // The device context is the button's own, so the parent draws from (0, 0); the screen position
    // comes in again at drawPixels.
    const RECT whole{0, 0, r.right - r.left, r.bottom - r.top};
    // The surface is filled first so that places the parent leaves untouched do not show an
    // earlier drawing.
    fillRect(dc, &whole, getStockBrush(LTGRAY_BRUSH));
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(getDlgCtrlID(control));
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = pressed ? ODS_SELECTED : 0;
    item.hwndItem = control;
    item.hDC = dc;
    item.rcItem = whole;
    sendMessage(getParent(control), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    releaseDC(control, dc);
    SIZE surface{};
    const COLORREF* pixels = nullptr;
    if (windowSurface(control, &surface, &pixels))
        drawPixels(control, r.left, r.top, surface.cx, surface.cy, pixels);
}

bool isTree(HWND window) { return className(window) == "SysTreeView32"; }

// A tree view: its visible rows indented by depth; a click on the arrow opens or shuts an item, a
// click on the text selects it.
void drawTree(HWND tree, ImVec2 size)
{
    // ImGui wants EndChild after every BeginChild, even when that answers false because nothing of
    // the child is visible.
    if (!ImGui::BeginChild("##tree", size, true))
        return ImGui::EndChild();
    for (const TreeRow& row : visibleTreeRows(tree)) {
        // All rows use the label "##row"; the item's id keeps them apart, also when two have the
        // same text.
        ImGui::PushID(row.item);
        // A row at depth 2 starts 32 pixels further right than one at depth 0.
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 16.0f * static_cast<float>(row.depth));
        // The rows come as a flat list, so an open node must not push a level; there is no TreePop
        // to match it.
        ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_NoTreePushOnOpen |
                                   ImGuiTreeNodeFlags_SpanAvailWidth;
        if (!row.hasChildren)
            flags |= ImGuiTreeNodeFlags_Leaf;
        if (row.selected)
            flags |= ImGuiTreeNodeFlags_Selected;
        // ImGui's own open state is overwritten with the tree's. TreeNodeEx then answers something
        // else only when the arrow was clicked in this frame, and that difference is the signal to
        // toggle.
        ImGui::SetNextItemOpen(row.expanded);
        const bool open = ImGui::TreeNodeEx("##row", flags, "%s", row.text.c_str());
        if (row.hasChildren && open != row.expanded)
            toggleTreeItem(tree, row.item);
        else if (ImGui::IsItemClicked() && !row.selected)
            pickTreeItem(tree, row.item);
        ImGui::PopID();
    }
    ImGui::EndChild();
}

// One control at its place inside the current ImGui window, whose top-left is origin on screen.
void drawControl(HWND control, ImVec2 origin, PeripheryFrame& frame)
{
    // A tree is known by its class name, so a kind of None does not rule it out; it is drawn and
    // left early, without the font and colour steps.
    const ControlView view = controlView(control);
    const bool tree = isTree(control);
    if ((view.kind == ControlView::None && !tree) || !isWindowVisible(control))
        return;
    const RECT r = screenRect(control);
    const ImVec2 size(static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top));
    if (tree) {
        ImGui::SetCursorScreenPos(ImVec2(static_cast<float>(r.left), static_cast<float>(r.top)));
        ImGui::PushID(control);
        drawTree(control, size);
        ImGui::PopID();
        ++frame.controls;
        return;
    }
    ImGui::SetCursorScreenPos(ImVec2(static_cast<float>(r.left), static_cast<float>(r.top)));
    (void)origin;
    // Widgets below use fixed labels such as "##edit" or captions that may repeat; the control's
    // handle makes their ids unique.
    ImGui::PushID(control);
    const detail::DialogFace face = detail::dialogFace(windowFont(control));
    ImFont* font = face.font;
    if (font) {
        ImGui::PushFont(font);
        // Scales the font from its built size to the size wanted: 12 from a font built at 24 gives
        // 0.5. The scale belongs to the ImGui window, so it is set back to 1 at the end, or the
        // next controls would inherit it.
        ImGui::SetWindowFontScale(face.size / font->FontSize);
    }
    const std::string text = windowText(control);
    // These bits mean a button type only for buttons; the other kinds do not use the value.
    const DWORD type = windowStyle(control) & BS_TYPEMASK;
    ++frame.controls;
    // Must come before the widget, because ImGui draws in the order of the calls and the fill
    // would cover it.
    fillFromColourAnswer(control, view, type, r);
    switch (view.kind) {
    case ControlView::Button:
        if (type == BS_OWNERDRAW) {
            drawOwnerButton(control, r, size);
        } else if (type == BS_GROUPBOX) {
            // The frame begins 6 pixels down, so its upper line meets the caption instead of
            // running above it.
            ImGui::GetWindowDrawList()->AddRect(ImVec2(r.left, r.top + 6.0f), ImVec2(r.right, r.bottom),
                                                ImGui::GetColorU32(ImGuiCol_Border));
            ImGui::TextUnformatted(text.c_str());
        } else if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX) {
            // ImGui flips this copy only. The control changes through clickButton, and the next
            // frame shows whatever state it then has.
            bool checked = view.check != 0;
            if (ImGui::Checkbox(text.c_str(), &checked))
                clickButton(control);
        } else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
            if (ImGui::RadioButton(text.c_str(), view.check != 0))
                clickButton(control);
        } else if (ImGui::Button(text.c_str(), size)) {
            clickButton(control);
        }
        break;
    case ControlView::Static: {
        SIZE bitmap{};
        if ((windowStyle(control) & SS_TYPEMASK) == SS_BITMAP) {
            // A bitmap control without a usable image draws nothing; its text is not shown
            // instead.
            if (getBitmapSize(view.image, &bitmap))
                drawPixels(view.image, r.left, r.top, bitmap.cx, bitmap.cy, bitmapPixels(view.image));
        } else {
            ImGui::TextUnformatted(text.c_str());
        }
        break;
    }
    case ControlView::Edit: {
        // Without the focus the field follows the window's text. With it, the typed text is kept
        // here, so a text set from elsewhere does not overwrite what the user is typing.
        std::string& buffer = painter.editing[control];
        const bool focused = getFocus() == control;
        if (!focused)
            buffer = text;
        // Room for 255 bytes and the closing zero.
        char edit[256];
        snprintf(edit, sizeof edit, "%s", buffer.c_str());
        ImGui::SetNextItemWidth(size.x);
        if (ImGui::InputText("##edit", edit, sizeof edit)) {
            buffer = edit;
            // The text is stored before the parent hears of it, so a handler of EN_CHANGE reads
            // the new text.
            setWindowText(control, edit);
            notify(control, EN_CHANGE);
        }
        if (ImGui::IsItemActivated())
            setFocus(control);
        // The focus goes back to the parent only if this field still has it. When the user has
        // moved on to another control that took the focus, it stays there.
        if (ImGui::IsItemDeactivated() && getFocus() == control)
            setFocus(getParent(control));
        break;
    }
    case ControlView::ListBox:
        if (ImGui::BeginListBox("##list", size)) {
            for (int i = 0; i < static_cast<int>(view.items.size()); ++i) {
                if (ImGui::Selectable(view.items[static_cast<std::size_t>(i)].c_str(), view.selection == i))
                    pickListEntry(control, i);
                // The first click of the pair has already picked the entry, so the selection is
                // set when the parent learns of the double click.
                if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                    notify(control, LBN_DBLCLK);
            }
            ImGui::EndListBox();
        }
        break;
    case ControlView::ComboBox:
        ImGui::SetNextItemWidth(size.x);
        // The closed box shows the control's window text, not the entry at view.selection.
        if (ImGui::BeginCombo("##combo", text.c_str())) {
            for (int i = 0; i < static_cast<int>(view.items.size()); ++i)
                if (ImGui::Selectable(view.items[static_cast<std::size_t>(i)].c_str(), view.selection == i))
                    pickListEntry(control, i);
            ImGui::EndCombo();
        }
        break;
    case ControlView::ScrollBar: {
        // The slider moves a copy. The parent is told the new position and has to set it on the
        // control; otherwise the bar is back at its old place in the next frame.
        int position = view.position;
        const bool vertical = (windowStyle(control) & SBS_VERT) != 0;
        const bool moved = vertical ? ImGui::VSliderInt("##bar", size, &position, view.minimum, view.maximum)
                                    : (ImGui::SetNextItemWidth(size.x), ImGui::SliderInt("##bar", &position, view.minimum, view.maximum));
        if (moved)
            sendMessage(getParent(control), vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position),
                        reinterpret_cast<LPARAM>(control));
        break;
    }
    default:
        break;
    }
    if (font) {
        ImGui::SetWindowFontScale(1.0f);
        ImGui::PopFont();
    }
    ImGui::PopID();
}

void drawChildren(HWND window, ImVec2 origin, PeripheryFrame& frame)
{
    // A copy of the list: drawing sends messages, and their handlers may add or destroy windows
    // without upsetting this loop.
    const std::vector<HWND> children = childWindows(window);
    // Bottom of the z-order first, so that the top child is drawn last.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Skipping a hidden child skips everything inside it too.
        if (!isWindowVisible(*it))
            continue;
        drawControl(*it, origin, frame);
        drawChildren(*it, origin, frame);
    }
}

bool hasControls(HWND window)
{
    // Searches the whole subtree, so a plain window that merely contains a window with controls
    // counts as well.
    for (HWND child : childWindows(window))
        if (controlView(child).kind != ControlView::None || isTree(child) || hasControls(child))
            return true;
    return false;
}

// Place and size come from the window tree in every frame, so ImGui must neither change nor
// remember them.
constexpr ImGuiWindowFlags fixedWindow =
    ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;

void beginAt(const char* name, const RECT& r, ImGuiWindowFlags flags)
{
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(r.left), static_cast<float>(r.top)));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top)));
    ImGui::Begin(name, nullptr, flags);
}

enum class Kind { None, Dialog, Bars, Popup };

Kind kindOf(HWND window)
{
    if (!isWindowVisible(window))
        return Kind::None;
    // Asked before hasControls, because a dialog usually has controls too and would otherwise be
    // drawn without caption and background.
    if (isDialog(window))
        return Kind::Dialog;
    if (hasControls(window))
        return Kind::Bars;
    const DWORD style = windowStyle(window);
    // A pop-up needs all three: the style, a border and some text.
    if ((style & WS_POPUP) && (style & WS_BORDER) && !windowText(window).empty())
        return Kind::Popup;
    return Kind::None;
}

void layOut(PeripheryFrame& frame)
{
    const std::vector<HWND> tops = detail::topLevelWindows();
    // Bottom of the z-order first.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        const HWND window = *it;
        const Kind kind = kindOf(window);
        const RECT r = screenRect(window);
        // Stands behind "###" in the ImGui names. ImGui takes the id from that part alone, so a
        // dialog whose caption changes stays the same ImGui window.
        const std::string id = std::to_string(reinterpret_cast<std::uintptr_t>(window));
        if (kind == Kind::Dialog) {
            // The dialog's client area is its window; its caption goes above it.
            const std::string name = windowText(window) + "###dialog" + id;
            RECT framed = r;
            // Makes room for the caption: with a top of 100 and a frame height of 19 the ImGui
            // window starts at 81, and the client area still begins at 100.
            framed.top -= static_cast<LONG>(ImGui::GetFrameHeight());
            beginAt(name.c_str(), framed, fixedWindow);
            drawChildren(window, ImGui::GetWindowPos(), frame);
            ImGui::End();
            ++frame.windows;
        } else if (kind == Kind::Bars) {
            const std::string name = "###bars" + id;
            // Without a background the picture behind shows between the controls, and a click does
            // not raise these controls over a dialog.
            beginAt(name.c_str(), r, fixedWindow | ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus);
            drawChildren(window, ImGui::GetWindowPos(), frame);
            ImGui::End();
            ++frame.windows;
        } else if (kind == Kind::Popup) {
            // A pop-up text window: the text on its fill colour, half a space in.
            auto fill = painter.fills.find(window);
            // This list is drawn over all ImGui windows, so a pop-up text covers dialogs whatever
            // its place in the z-order.
            ImDrawList* list = ImGui::GetForegroundDrawList();
            list->AddRectFilled(ImVec2(r.left, r.top), ImVec2(r.right, r.bottom),
                                fill == painter.fills.end() ? IM_COL32_WHITE : colourOf(fill->second));
            list->AddRect(ImVec2(r.left, r.top), ImVec2(r.right, r.bottom), IM_COL32_BLACK);
            const HFONT font = windowFont(window);
            const detail::DialogFace face = detail::dialogFace(font);
            list->AddText(face.font ? face.font : ImGui::GetFont(), face.font ? face.size : ImGui::GetFontSize(),
                          ImVec2(r.left + getTextExtentOf(font, " ").cx / 2.0f, r.top + 1.0f), IM_COL32_BLACK,
                          windowText(window).c_str());
            ++frame.windows;
        }
    }
}

} // namespace

bool hasPeripheryToPaint()
{
    // Uses the same test as layOut, so the answer is true when a paint would find a window to
    // draw.
    for (HWND window : detail::topLevelWindows())
        if (kindOf(window) != Kind::None)
            return true;
    return false;
}

// Replaces an earlier colour. The entry is read when the window is drawn as a pop-up text, which
// is white without one.
void setWindowFill(HWND window, COLORREF colour) { painter.fills[window] = colour; }

PeripheryFrame paintPeriphery(int width, int height, const PeripheryPointer* given)
{
    PeripheryFrame frame;
    // Erasing answers the next entry, so the loop must not step forward as well.
    for (auto it = painter.fills.begin(); it != painter.fills.end();)
        it = isWindow(it->first) ? std::next(it) : painter.fills.erase(it);
    for (auto it = painter.editing.begin(); it != painter.editing.end();)
        it = isWindow(it->first) ? std::next(it) : painter.editing.erase(it);
    if (!painter.context) {
        IMGUI_CHECKVERSION();
        // The atlas is lent to the context, which does not own it; destroying the context leaves
        // the atlas in place for the next one.
        painter.context = ImGui::CreateContext(&detail::dialogFontAtlas());
        // Keeps ImGui from reading and writing a settings file.
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::StyleColorsClassic();
    }
    ImGui::SetCurrentContext(painter.context);
    ImGuiIO& io = ImGui::GetIO();
    // Without a GL context the frame is still laid out: clicks take effect and vertices are
    // counted, but nothing is rendered.
    const bool haveGl = SDL_WasInit(SDL_INIT_VIDEO) && SDL_GL_GetCurrentContext() != nullptr;
    if (haveGl)
        painter.renderer.init();
    // ImGui needs a built atlas before NewFrame. Asking for the pixels builds it, which matters
    // when no renderer was set up; the pixels themselves are not needed here.
    if (!io.Fonts->IsBuilt()) {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    io.DisplaySize = ImVec2(static_cast<float>(width > 0 ? width : 1), static_cast<float>(height > 0 ? height : 1));
    // ImGui's clock advances by frames, not by real time: its usual double-click limit of 0.3
    // seconds is 18 paints.
    io.DeltaTime = 1.0f / 60.0f;
    PeripheryPointer pointer;
    // A given pointer replaces the real one entirely, position and button. Otherwise bit 0x8000 of
    // the key state says whether the left button is held.
    if (given) {
        pointer = *given;
    } else {
        POINT at{};
        getCursorPos(&at);
        pointer = PeripheryPointer{at.x, at.y, (getKeyState(VK_LBUTTON) & 0x8000) != 0};
    }
    io.MousePos = ImVec2(static_cast<float>(pointer.x), static_cast<float>(pointer.y));
    io.MouseDown[0] = pointer.down;
    ImGui::NewFrame();
    layOut(frame);
    ImGui::Render();
    const ImDrawData* data = ImGui::GetDrawData();
    frame.vertices = data ? data->TotalVtxCount : 0;
    if (haveGl && painter.renderer.ready() && data) {
        painter.renderer.render(data);
        // Comes after render, because the draw data still refers to the textures of this frame.
        painter.renderer.dropUnusedSurfaces();
        frame.rendered = true;
    }
    return frame;
}

void shutdownPeriphery()
{
    // Makes a second call, or one before any paint, do nothing.
    if (!painter.context)
        return;
    ImGui::SetCurrentContext(painter.context);
    // Textures and other GL objects can be given back only while a GL context is current, so this
    // should run before the context goes away.
    if (SDL_GL_GetCurrentContext())
        painter.renderer.release();
    ImGui::DestroyContext(painter.context);
    painter.context = nullptr;
    if (painter.colourContext)
        deleteDC(painter.colourContext);
    // Null again, so that a later paint makes a new device context instead of using the deleted
    // one.
    painter.colourContext = nullptr;
}

} // namespace win
