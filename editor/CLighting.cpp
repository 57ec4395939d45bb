/*
 * Describes the lighting page as a table of fields and gives it to CSettingsPage together with a
 * list of their keys. Each entry ties a key of the options file to a control number, a field type
 * and, for numeric fields, a spin control with its range. The only behaviour added here is
 * PrepareLists, which preselects an entry in the light quality list.
 */
#include "editor/CLighting.h"

#include "editor/COptionsFile.h"

#include <QComboBox>

namespace {

// The page draws on two sections: the three gamma values live in "[Video]" (slot 0), all other
// fields in "[Lighting]" (slot 8).
constexpr int L = COptionsFile::Lighting;
constexpr int V = COptionsFile::Video;
constexpr FieldType I = FieldType::Integer;
constexpr FieldType C = FieldType::Check;
constexpr FieldType G = FieldType::Gamma;

// Designated initialisers must follow the order in which FieldSpec declares its members, and a
// member left out takes its default. Insert a new attribute at its declared place or the table
// does not compile.
std::vector<FieldSpec> Fields()
{
    return {
        {.control = 1020, .label = "Flicker", .key = "Flicker", .slot = L, .type = C, .group = "Flickering", .tooltip = "Allows flickering lightsources"},
        {.control = 1023, .label = "Flicker Range", .key = "FlickerRange", .slot = L, .type = I, .group = "Flickering", .spin = 1088, .minimum = 0, .maximum = 2000, .tooltip = "Max distance flickering lights effect."},
        {.control = 1025, .label = "Skip Frames", .key = "SkipFrames", .slot = L, .type = I, .group = "Skip frames", .spin = 1089, .minimum = 0, .maximum = 100, .tooltip = "How many frames between each lighting system update."},
        {.control = 1026, .label = "Avatar Skip Frames", .key = "AvatarSkipFrames", .slot = L, .type = I, .group = "Skip frames", .spin = 1090, .minimum = 0, .maximum = 100, .tooltip = "How many frames between each lighting system update."},
        {.control = 1027, .label = "Move Delta", .key = "MoveDelta", .slot = L, .type = I, .group = "Misc", .spin = 1091, .minimum = 0, .maximum = 100, .tooltip = "How far a light moves before\r\n it relights its area."},
        {.control = 1024, .label = "Max Lights", .key = "MaxCount", .slot = L, .type = I, .group = "Misc", .spin = 1092, .minimum = 0, .maximum = 500, .tooltip = "Max # of lights used at any time\r\n (sorted by distance from camera)"},
        {.control = 1028, .label = "", .key = "LightQuality", .slot = L, .type = FieldType::Combo, .group = "Misc",
         .items = {{0, "Poor"}, {1, "Low"}, {2, "Regular"}, {3, "Highest"}}, .hidden = true, .tooltip = " "},
        {.control = 1093, .label = "Red", .key = "GammaRed", .slot = V, .type = G, .group = "Gamma Controls", .spin = 1096, .minimum = 0, .maximum = 200, .tooltip = "Change Gamma Red value.", .unit = "Red Value"},
        {.control = 1094, .label = "Green", .key = "GammaGreen", .slot = V, .type = G, .group = "Gamma Controls", .spin = 1097, .minimum = 0, .maximum = 200, .tooltip = "Change Gamma Green value.", .unit = "Green Value"},
        {.control = 1095, .label = "Blue", .key = "GammaBlue", .slot = V, .type = G, .group = "Gamma Controls", .spin = 1098, .minimum = 0, .maximum = 200, .tooltip = "Change Gamma Blue value.", .unit = "Blue Value"},
        {.control = 1029, .label = "Water Shading", .key = "WaterShading", .slot = L, .type = C, .group = "Shades", .tooltip = "Allows water depth to affect lighting"},
        {.control = 1030, .label = "Tree Shadows ", .key = "TreeShadows", .slot = L, .type = C, .group = "Shades", .tooltip = "Allows trees to cast shadows"},
    };
}

} // namespace

// The second list holds the same twelve keys as Fields in another order: check boxes, gamma
// values, integers, then the combo. Keep the two in step when a key is added or renamed.
CLighting::CLighting(COptionsFile& file, const bool& tooltipFlag, QWidget* parent)
    : CSettingsPage(file, tooltipFlag, Fields(),
                    {"Flicker", "WaterShading", "TreeShadows", "GammaRed", "GammaBlue", "GammaGreen", "FlickerRange",
                     "MaxCount", "SkipFrames", "AvatarSkipFrames", "MoveDelta", "LightQuality"},
                    parent)
{
    setObjectName(QStringLiteral("CLighting"));
}

// Selects by text, so renaming "Low" in Fields must be matched here: findText would return -1 and
// leave the list without a selection. If control 1028 is missing or is no combo box, the cast
// gives null and nothing happens.
void CLighting::PrepareLists()
{
    if (auto* quality = qobject_cast<QComboBox*>(Control(1028)))
        quality->setCurrentIndex(quality->findText(QStringLiteral("Low")));
}
