#pragma once
// The page "Lighting Settings": flickering, lighting updates, shading and the three gamma values.

#include "editor/CSettingsPage.h"

class CLighting : public CSettingsPage {
    Q_OBJECT
public:
    CLighting(COptionsFile& file, const bool& tooltipFlag, QWidget* parent = nullptr);

protected:
    void PrepareLists() override;
};
