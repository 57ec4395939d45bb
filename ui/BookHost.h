#pragma once
// What a journal book asks of the game around it: the world view's interface scene and field of
// view, the book's model, the key-map command of a key, the view mode and avatar control it
// freezes, its sounds, and the save, load, spell and trigger work done when it closes. The game
// installs its own at set-up; tests install theirs.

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
    virtual std::unique_ptr<BookModel> createModel(int mode) = 0;
    // Takes the model out of the interface scene and leaves the scene.
    virtual void removeModel(BookModel* model) = 0;
    virtual float fieldOfView() const = 0;
    virtual void setFieldOfView(float degrees) = 0;
    // The game palette (256 entries) page canvases are drawn with, or null.
    virtual const win::PALETTEENTRY* palette() const = 0;
    // Screen pixels per gump unit, each axis.
    virtual float screenScaleX() const = 0;
    virtual float screenScaleY() const = 0;

    // The options pages' working copy as stored now; and the copy applied and stored when the
    // book closes after its options pages were shown.
    virtual BookOptions readOptions() = 0;
    virtual void storeOptions(const BookOptions& options) = 0;

    // The world clock's day count (days since the game began) and the current map.
    virtual int gameDay() const = 0;
    virtual int currentMap() const = 0;

    // The avatar's vitals as the journal shows them.
    virtual Vitals vitals() const = 0;

    // The name of the key-map command bound to the key of the event, or null.
    virtual const char* commandForKey(const GumpEvent& event) = 0;

    // The view state's interaction mode (0 mouse-look, 1 pointer) and the avatar-control enable.
    virtual int viewMode() const = 0;
    virtual void setViewMode(int mode) = 0;
    virtual bool avatarControlEnabled() const = 0;
    virtual void setAvatarControlEnabled(bool on) = 0;
    virtual void showPointer(bool shown) = 0;
    virtual bool pointerShown() const = 0;
    // Sets the view's scripted flag; the previous one.
    virtual bool setViewScripted(bool scripted) = 0;
    // Asks the main loop to end the game after this pass (the pointer shown).
    virtual void quitGame() = 0;
    // Ends a running death sequence and the camera's controlled mode (cancelling a readied spell).
    virtual void prepareForBook() = 0;
    virtual void toggleMovementSpeed() = 0;

    // Sound templates and categories by name: the id, or -1 when missing.
    virtual int findSoundTemplate(const char* name) const = 0;
    virtual int findSoundCategory(const char* name) const = 0;
    virtual void playTemplate(int templateId, int category) = 0;
    // Sets and stores volume channel 1 (master), 2 (music) or 3 (speech), 0 to 100.
    virtual void setVolume(int channel, int percent) = 0;
    // The sound manager's per-frame update, when sound runs and no movie holds it paused.
    virtual void updateSound() = 0;

    // Saving: whether the game can be saved now (the avatar lives, saving is not locked and no
    // conversation runs), why not as the player is told (empty: nothing to tell), the folder of the
    // saved games, and the label of a slot whose header reads.
    virtual bool canSave() const = 0;
    virtual std::string saveRefusal() const { return {}; }
    virtual std::string saveFolder() const = 0;
    virtual bool readSaveLabel(int slot, std::string& label) = 0;
    // Holds the picture of the frozen world for the next save's thumbnail, until the book closes.
    virtual void holdSaveThumbnail() = 0;
    // The thumbnail a new save would take now (the held picture), empty when there is none.
    virtual std::vector<std::uint8_t> worldThumbnail() = 0;
    // The thumbnail of a saved game (a one-frame stored bitmap), empty when it has none.
    virtual std::vector<std::uint8_t> saveThumbnail(int slot) = 0;

    // The merchant pages' view of the avatar: its gold, the types of the items it carries (the
    // direct contents kept in the pack that are not bags, then the contents of those bags), how
    // many more items it can take, a type's inventory picture; and the trades, done after the
    // page checked the gold and the room (price and value in gold, at least 1).
    virtual int avatarGold() const = 0;
    virtual std::vector<int> carriedItemTypes() = 0;
    virtual int freePackPlaces() = 0;
    virtual int inventoryShape(int type) = 0;
    virtual void completePurchase(const std::vector<int>& types, std::int64_t price) = 0;
    virtual void completeSale(const std::vector<int>& types, std::int64_t value) = 0;

    // Asked when the book has closed: the main loop loads the slot, or saves the game.
    virtual void requestLoad(int slot) = 0;
    virtual void save(int slot, const char* label) = 0;
    // Readies the spell for the avatar (ending the camera's controlled mode first).
    virtual void readySpell(int spell) = 0;
    // A spell dragged from the spellbook: whether the gump point lies over the toolbelt where it
    // has a free cell, and dropping a new spell item of the spell there (false: nothing made).
    virtual bool toolbeltFreeAt(int x, int y) = 0;
    virtual bool dropSpellOnToolbelt(int spell, int x, int y) = 0;
    // The mouse pointer's look: 2 over a place that takes a dragged spell, 0 the usual one.
    virtual void setPointerType(int type) = 0;
    // Runs the item's closing trigger (trigger 1).
    virtual void runClosingTrigger(Item* item) = 0;

    // The installed host; asking while none is stops the program.
    static BookHost& current();
    // Installs host (borrowed; null for none) and answers the one it replaced.
    static BookHost* install(BookHost* host);
};
