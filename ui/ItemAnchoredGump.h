#pragma once
// A framed gump bound to a world item (kind 12, a child of the top root): text over a character or
// an item, placed over it each frame by followItemGumps while the item is on screen, and closed by
// its notifier process once its display time has run out. The item carries flag 0x800 while a
// gump is bound to it.

#include <cstdint>
#include <utility>

#include "Gumps/FramedGump.h"
#include "core/Vector3.h"
#include "world/ItemHandle.h"

class Item;
class WorldView;

class ItemAnchoredGump : public FramedGump {
public:
    static constexpr std::uint32_t Kind = 12;
    static constexpr int SerialCount = 256;
    static constexpr int FloatingText = 2;
    static constexpr int VoicedText = 3;

    // Follow modes.
    static constexpr int KeepPlace = 0;
    static constexpr int OverItem = 1;
    static constexpr int OverAvatar = 2;
    static constexpr int TopOfScreen = 3;
    static constexpr int BottomOfScreen = 4;
    static constexpr int TopOfScreenToo = 5;

    // Takes the lowest serial no other kind-12 child of the parent uses; with none free (or
    // without a parent) the gump is refused: it binds no item and starts no notifier, and its
    // maker closes it (open does). displaySeconds 0 starts no notifier.
    ItemAnchoredGump(int textKind, Gump* parent, int left, int top, int right, int bottom, Item* item, int followMode,
                     int displaySeconds);
    ~ItemAnchoredGump() override;

    // Button releases go on to the parent; the gump answers 0, so clicks fall through.
    int onMouse(GumpEvent* event) override;
    // Stops the notifier, then closes.
    void close() override;
    // Hiding pushes a hidden state every time; showing pops one (two hides need two shows) and
    // does nothing for follow mode 0. Both redraw; showing mode 0 answers 0.
    virtual int setShown(bool shown);
    // Called each frame after followItemGumps has placed the shown gump (its rectangle is then in
    // screen pixels). An anchored gump has nothing more to do once placed; a conversation's text
    // reports where its choice list now lies.
    virtual void onPlaced() {}

    bool isRefused() const { return refused_; }
    // Counts the display time afresh.
    void restartNotifier();
    // Ends the notifier process when it still runs.
    void stopNotifier();

    int followMode() const { return followMode_; }
    int textKind() const { return textKind_; }
    int displaySeconds() const { return displaySeconds_; }
    // The notifier's pid, or -1.
    int notifier() const { return notifier_; }
    const ItemHandle& item() const { return item_; }

    // Builds a gump; a refused one is closed (or deleted without a parent) and null answered.
    template <class G, class... Args>
    static G* open(Args&&... args)
    {
        G* gump = new G(std::forward<Args>(args)...);
        if (!gump->isRefused())
            return gump;
        if (gump->parent)
            gump->close();
        else
            delete gump;
        return nullptr;
    }

    // The view items are projected through; null: the gumps keep their places.
    static void setWorldView(WorldView* view);
    static WorldView* worldView();
    // The item's world position as the usecode world gives it.
    static Vector3 itemPosition(const Item* item);
    // A world point on the 640 x 480 gump screen through that view; false without one.
    static bool project(const Vector3& point, int& x, int& y);
    // The top root gump of the dispatcher, or null.
    static Gump* topRoot();

protected:
    int followMode_ = KeepPlace;
    int notifier_ = -1;
    int displaySeconds_ = 0;
    int textKind_ = FloatingText;
    ItemHandle item_;

private:
    bool refused_ = false;
};

// The first item-anchored child of root bound to the item, or null.
ItemAnchoredGump* findItemGump(Gump* root, const Item* item);
// Whether gump is still an item-anchored child of root bound to the item (never dereferenced).
bool isItemGumpOpen(Gump* root, const Item* item, const Gump* gump);
// Closes every item-anchored child of root bound to the item.
void closeItemGumps(Gump* root, const Item* item);
// setShown on every item-anchored child of root bound to the item, every one for null.
void setItemGumpsVisible(Gump* root, const Item* item, bool shown);
// Puts the text gumps (text kinds 2 and 3) on top of root's children.
void raiseSpeechGumps(Gump* root);
// Once a frame: shows the item-anchored children of root whose item is on screen and places them
// by their follow modes, out of each other's way; hides the others.
void followItemGumps(Gump* root);
