#pragma once
// A book host that answers "nothing": no model, no game day, no saves, no sounds, no avatar. It keeps
// what it is told of the view (field of view, view mode, avatar control, pointer, scripted flag)
// and answers it back as the game's does. Tests' book hosts derive from it and override what their
// test watches; a test installs it for its life.

#include "ui/BookHost.h"

class NullBookHost : public BookHost {
public:
    std::unique_ptr<BookModel> createModel(int /*mode*/) override { return nullptr; }
    void removeModel(BookModel* /*model*/) override {}
    float fieldOfView() const override { return fieldOfView_; }
    void setFieldOfView(float degrees) override { fieldOfView_ = degrees; }
    const win::PALETTEENTRY* palette() const override { return nullptr; }
    float screenScaleX() const override { return 1.0f; }
    float screenScaleY() const override { return 1.0f; }
    BookOptions readOptions() override { return {}; }
    void storeOptions(const BookOptions& /*options*/) override {}
    int gameDay() const override { return 0; }
    int currentMap() const override { return 0; }
    Vitals vitals() const override { return {}; }
    const char* commandForKey(const GumpEvent& /*event*/) override { return nullptr; }
    int viewMode() const override { return viewMode_; }
    void setViewMode(int mode) override { viewMode_ = mode; }
    bool avatarControlEnabled() const override { return avatarControl_; }
    void setAvatarControlEnabled(bool on) override { avatarControl_ = on; }
    void showPointer(bool shown) override { pointerShown_ = shown; }
    bool pointerShown() const override { return pointerShown_; }
    bool setViewScripted(bool scripted) override
    {
        const bool previous = viewScripted_;
        viewScripted_ = scripted;
        return previous;
    }
    // The quit request has no one to end here; the pointer is shown, as the game's shows it.
    void quitGame() override { pointerShown_ = true; }
    void prepareForBook() override {}
    void toggleMovementSpeed() override {}
    int findSoundTemplate(const char* /*name*/) const override { return -1; }
    int findSoundCategory(const char* /*name*/) const override { return -1; }
    void playTemplate(int /*templateId*/, int /*category*/) override {}
    void setVolume(int /*channel*/, int /*percent*/) override {}
    void updateSound() override {}
    bool canSave() const override { return false; }
    std::string saveFolder() const override { return "savegame"; }
    bool readSaveLabel(int /*slot*/, std::string& /*label*/) override { return false; }
    void holdSaveThumbnail() override {}
    std::vector<std::uint8_t> worldThumbnail() override { return {}; }
    std::vector<std::uint8_t> saveThumbnail(int /*slot*/) override { return {}; }
    int avatarGold() const override { return 0; }
    std::vector<int> carriedItemTypes() override { return {}; }
    int freePackPlaces() override { return 0; }
    int inventoryShape(int /*type*/) override { return 0; }
    void completePurchase(const std::vector<int>& /*types*/, std::int64_t /*price*/) override {}
    void completeSale(const std::vector<int>& /*types*/, std::int64_t /*value*/) override {}
    void requestLoad(int /*slot*/) override {}
    void save(int /*slot*/, const char* /*label*/) override {}
    void readySpell(int /*spell*/) override {}
    bool toolbeltFreeAt(int /*x*/, int /*y*/) override { return false; }
    bool dropSpellOnToolbelt(int /*spell*/, int /*x*/, int /*y*/) override { return false; }
    void setPointerType(int /*type*/) override {}
    void runClosingTrigger(Item* /*item*/) override {}

    // The view's scripted flag as last set.
    bool viewScripted() const { return viewScripted_; }

private:
    float fieldOfView_ = 60.0f;
    int viewMode_ = 1;
    bool avatarControl_ = false;
    bool pointerShown_ = false;
    bool viewScripted_ = false;
};
