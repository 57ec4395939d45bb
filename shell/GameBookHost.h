/*
 * Declares the game's side of the BookHost interface, so that book code can reach settings, trade,
 * sounds and saves without holding the game's own objects. Calls exchange mostly plain values,
 * strings and lists. The only state declared here is a flag for a world picture, which ties the
 * taking of that picture to its later release.
 */
#pragma once
// The journal book's view of the running game: the world view, the view state, the key map, the
// interface sounds and the save games.

#include "ui/BookHost.h"

class GameBookHost : public BookHost {
public:
    // Ownership of the new model passes to the caller through the unique_ptr. The matching
    // removeModel takes a plain pointer, so its signature takes over no ownership.
    std::unique_ptr<BookModel> createModel(int mode) override;
    void removeModel(BookModel* model) override;
    const win::PALETTEENTRY* palette() const override;
    BookOptions readOptions() override;
    void storeOptions(const BookOptions& options) override;
    float screenScaleX() const override;
    float screenScaleY() const override;
    float fieldOfView() const override;
    int gameDay() const override;
    int currentMap() const override;
    Vitals vitals() const override;
    void setFieldOfView(float degrees) override;
    const char* commandForKey(const GumpEvent& event) override;
    int viewMode() const override;
    void setViewMode(int mode) override;
    void showPointer(bool shown) override;
    bool pointerShown() const override;
    bool setViewScripted(bool scripted) override;
    void quitGame() override;
    bool avatarControlEnabled() const override;
    void setAvatarControlEnabled(bool on) override;
    void prepareForBook() override;
    void toggleMovementSpeed() override;
    void runClosingTrigger(Item* item) override;
    int findSoundTemplate(const char* name) const override;
    int findSoundCategory(const char* name) const override;
    void playTemplate(int templateId, int category) override;
    void setVolume(int channel, int percent) override;
    void updateSound() override;
    int avatarGold() const override;
    std::vector<int> carriedItemTypes() override;
    int freePackPlaces() override;
    int inventoryShape(int type) override;
    // The sum is 64 bits wide while avatarGold returns an int. Compare the two in 64 bits, since
    // narrowing a large sum first could change its value.
    void completePurchase(const std::vector<int>& types, std::int64_t price) override;
    void completeSale(const std::vector<int>& types, std::int64_t value) override;
    bool canSave() const override;
    std::string saveRefusal() const override;
    std::string saveFolder() const override;
    bool readSaveLabel(int slot, std::string& label) override;
    std::vector<std::uint8_t> saveThumbnail(int slot) override;
    std::vector<std::uint8_t> worldThumbnail() override;
    void holdSaveThumbnail() override;
    void requestLoad(int slot) override;
    void save(int slot, const char* label) override;
    void readySpell(int spell) override;
    bool toolbeltFreeAt(int x, int y) override;
    bool dropSpellOnToolbelt(int spell, int x, int y) override;
    void setPointerType(int type) override;

private:
    // Lets go of the world picture held for a new save's thumbnail, when one is held.
    void releaseSaveThumbnail();
    // Starts false because a new host holds no picture. It has to change together with the
    // picture, as the release depends on whether one is held.
    bool heldThumbnail_ = false;
};
