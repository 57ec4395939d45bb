#pragma once
// The page "Performance Settings": clipping distances, camera, culling, textures and caches.

#include "editor/CSettingsPage.h"

class CPerformance : public CSettingsPage {
    Q_OBJECT
public:
    CPerformance(COptionsFile& file, const bool& tooltipFlag, QWidget* parent = nullptr);
};
