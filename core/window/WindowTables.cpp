/*
 * Keeps three fixed-size tables that map window handles to the window, dialog and bar objects
 * receiving their messages. Rows 0 to count_ - 1 are in use without gaps, and each search walks
 * them from the front. The tables hold plain pointers and own neither windows nor objects.
 */
#include "core/window/WindowTables.h"

namespace {

template <typename Object, int Rows>
class RoutingTable {
public:
    bool add(win::HWND window, Object* object)
    {
        for (int i = 0; i < count_; ++i) {
            if (handles_[i] == window) {
                objects_[i] = object;
                return true;
            }
        }
        // Tested after the search, so a known handle can still change its object when the table is
        // full.
        if (count_ == Rows)
            return false;
        handles_[count_] = window;
        objects_[count_] = object;
        ++count_;
        return true;
    }

    void remove(win::HWND window)
    {
        for (int i = 0; i < count_; ++i) {
            if (handles_[i] == window) {
                removeRow(i);
                return;
            }
        }
    }

    void removeObject(const Object* object)
    {
        // The index stays after a removal because the next row has moved into its place.
        for (int i = 0; i < count_;) {
            if (objects_[i] == object)
                removeRow(i);
            else
                ++i;
        }
    }

    Object* find(win::HWND window) const
    {
        // A null handle finds nothing, even if a row was added under it.
        if (!window)
            return nullptr;
        for (int i = 0; i < count_; ++i) {
            if (handles_[i] == window)
                return objects_[i];
        }
        return nullptr;
    }

private:
    void removeRow(int row)
    {
        // Keeps the order: removing row 1 of 4 moves rows 2 and 3 to 1 and 2, then clears row 3.
        for (int i = row; i + 1 < count_; ++i) {
            handles_[i] = handles_[i + 1];
            objects_[i] = objects_[i + 1];
        }
        --count_;
        handles_[count_] = nullptr;
        objects_[count_] = nullptr;
    }

    win::HWND handles_[Rows] = {};
    Object* objects_[Rows] = {};
    int count_ = 0;
};

RoutingTable<KRVWindow, WindowTableRows> windowTable;
RoutingTable<KRVDialog, DialogTableRows> dialogTable;
RoutingTable<KRVBar, BarTableRows> barTable;

} // namespace

bool registerWindow(win::HWND window, KRVWindow* object) { return windowTable.add(window, object); }
void unregisterWindow(win::HWND window) { windowTable.remove(window); }
KRVWindow* findWindowObject(win::HWND window) { return windowTable.find(window); }
void unregisterWindowObject(const KRVWindow* object) { windowTable.removeObject(object); }

bool registerDialog(win::HWND window, KRVDialog* object) { return dialogTable.add(window, object); }
void unregisterDialog(win::HWND window) { dialogTable.remove(window); }
KRVDialog* findDialogObject(win::HWND window) { return dialogTable.find(window); }

bool registerBar(win::HWND window, KRVBar* object) { return barTable.add(window, object); }
void unregisterBar(win::HWND window) { barTable.remove(window); }
KRVBar* findBarObject(win::HWND window) { return barTable.find(window); }
