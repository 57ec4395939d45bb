#pragma once
// The page "Sound Settings": speakers, 3D and 2D sounds, volumes, the effect cache and the
// conversation switches.

#include "editor/CSettingsPage.h"

class CSound : public CSettingsPage {
    Q_OBJECT
public:
    CSound(COptionsFile& file, const bool& tooltipFlag, QWidget* parent = nullptr);
};
