#pragma once
// What a journal book asks of the game around it: the world view's interface scene and field of
// view, the book's model, the key-map command of a key, the view mode and avatar control it
// freezes, its sounds, and the save, load, spell and trigger work done when it closes. The game
// installs its own; tests install theirs. The defaults answer "nothing".

#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/BookModel.h"
#include "ui/BookOptions.h"
#include "ui/VitalsText.h"

struct GumpEvent;
class Item;
namespace win {
struct PALETTEENTRY;
}

class BookHost {
public:
    virtual ~BookHost() = default;

    // The model of the mode's item type, placed for the mode and shown in the world view's
    // interface scene (the world frozen behind it); null when it cannot be made.
    virtual std::unique_ptr<BookModel> createModel(int /*mode*/) { return nullptr; }
    // Takes the model out of the interface scene and leaves the scene.
    virtual void removeModel(BookModel* /*model*/) {}
    virtual float fieldOfView() const { return 60.0f; }
    virtual void setFieldOfView(float /*degrees*/) {}
    // The game palette (256 entries) page canvases are drawn with, or null.
    virtual const win::PALETTEENTRY* palette() const { return nullptr; }
    // Screen pixels per gump unit, each axis.
    virtual float screenScaleX() const { return 1.0f; }
    virtual float screenScaleY() const { return 1.0f; }

    // The options pages' working copy as stored now; and the copy applied and stored when the
    // book closes after its options pages were shown.
    virtual BookOptions readOptions() { return {}; }
    virtual void storeOptions(const BookOptions& /*options*/) {}

    // The world clock's day count (days since the game began) and the current map.
    virtual int gameDay() const { return 0; }
    virtual int currentMap() const { return 0; }

    // The avatar's vitals as the journal shows them.
    virtual Vitals vitals() const { return {}; }

    // The name of the key-map command bound to the key of the event, or null.
    virtual const char* commandForKey(const GumpEvent& /*event*/) { return nullptr; }

    // The view state's interaction mode (0 mouse-look, 1 pointer) and the avatar-control enable.
    virtual int viewMode() const { return 1; }
    virtual void setViewMode(int /*mode*/) {}
    virtual bool avatarControlEnabled() const { return false; }
    virtual void setAvatarControlEnabled(bool /*on*/) {}
    virtual void showPointer(bool /*shown*/) {}
    virtual bool pointerShown() const { return false; }
    // Sets the view's scripted flag; the previous one.
    virtual bool setViewScripted(bool /*scripted*/) { return false; }
    // Asks the main loop to end the game after this pass (the pointer shown).
    virtual void quitGame() {}
    // Ends a running death sequence and the camera's controlled mode (cancelling a readied spell).
    virtual void prepareForBook() {}
    virtual void toggleMovementSpeed() {}

    // Sound templates and categories by name: the id, or -1 when missing.
    virtual int findSoundTemplate(const char* /*name*/) const { return -1; }
    virtual int findSoundCategory(const char* /*name*/) const { return -1; }
    virtual void playTemplate(int /*templateId*/, int /*category*/) {}
    // Sets and stores volume channel 1 (master), 2 (music) or 3 (speech), 0 to 100.
    virtual void setVolume(int /*channel*/, int /*percent*/) {}
    // The sound manager's per-frame update, when sound runs and no movie holds it paused.
    virtual void updateSound() {}

    // Saving: whether the game can be saved now (the avatar lives and saving is not locked), the
    // folder of the saved games, and the label of a slot whose header reads.
    virtual bool canSave() const { return false; }
    virtual std::string saveFolder() const { return "savegame"; }
    virtual bool readSaveLabel(int /*slot*/, std::string& /*label*/) { return false; }
    // Holds the picture of the frozen world for the next save's thumbnail, until the book closes.
    virtual void holdSaveThumbnail() {}
    // The thumbnail a new save would take now (the held picture), empty when there is none.
    virtual std::vector<std::uint8_t> worldThumbnail() { return {}; }
    // The thumbnail of a saved game (a one-frame stored bitmap), empty when it has none.
    virtual std::vector<std::uint8_t> saveThumbnail(int /*slot*/) { return {}; }

    // The merchant pages' view of the avatar: its gold, the types of the items it carries (the
    // direct contents kept in the pack that are not bags, then the contents of those bags), how
    // many more items it can take, a type's inventory picture; and the trades, done after the
    // page checked the gold and the room (price and value in gold, at least 1).
    virtual int avatarGold() const { return 0; }
    virtual std::vector<int> carriedItemTypes() { return {}; }
    virtual int freePackPlaces() { return 0; }
    virtual int inventoryShape(int /*type*/) { return 0; }
    virtual void completePurchase(const std::vector<int>& /*types*/, std::int64_t /*price*/) {}
    virtual void completeSale(const std::vector<int>& /*types*/, std::int64_t /*value*/) {}

    // Asked when the book has closed: the main loop loads the slot, or the game is saved at once.
    virtual void requestLoad(int /*slot*/) {}
    virtual void save(int /*slot*/, const char* /*label*/) {}
    // Readies the spell for the avatar (ending the camera's controlled mode first).
    virtual void readySpell(int /*spell*/) {}
    // A spell dragged from the spellbook: whether the gump point lies over the toolbelt where it
    // has a free cell, and dropping a new spell item of the spell there (false: nothing made).
    virtual bool toolbeltFreeAt(int /*x*/, int /*y*/) { return false; }
    virtual bool dropSpellOnToolbelt(int /*spell*/, int /*x*/, int /*y*/) { return false; }
    // The mouse pointer's look: 2 over a place that takes a dragged spell, 0 the usual one.
    virtual void setPointerType(int /*type*/) {}
    // Runs the item's closing trigger (trigger 1).
    virtual void runClosingTrigger(Item* /*item*/) {}

    // The installed host; a default one while none is.
    static BookHost& current();
    // Installs host (borrowed; null restores the default) and answers the one it replaced.
    static BookHost* install(BookHost* host);
};
