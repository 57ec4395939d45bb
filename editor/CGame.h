#pragma once
// The page "Game Settings": tooltips, rasterizer and video mode, level of detail, walking speed,
// error trapping, language, movie folder and key-map file name.

#include "editor/CSettingsPage.h"

#include <array>

class CEditorPlatform;

class CGame : public CSettingsPage {
    Q_OBJECT
public:
    CGame(COptionsFile& file, const bool& tooltipFlag, CEditorPlatform& platform, QString baseFolder,
          QWidget* parent = nullptr);

    // The user chose a video mode: the three screen keys are written at once.
    void OnVideoModeChosen(int index);
    // The hidden "..." buttons: choose the movie folder; choose a key-map file (not used).
    void OnMovieFolder();
    void OnKeymapFile();

protected:
    void PrepareLists() override;
    void AfterLoad() override;
    void WriteExtra(const char* key) override;

private:
    void UpdateShowErrors();

    CEditorPlatform& platform_;
    QString baseFolder_;
    // Width, height and bits per pixel as loaded or chosen.
    std::array<long long, 3> mode_{};
};
