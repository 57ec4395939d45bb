/*
 * Defines the performance page purely as data: Fields describes the settings, and the constructor
 * passes them to CSettingsPage along with a list of their keys. Each entry joins a key of the
 * options file to a control number and a field type, and the numeric ones add a spin control with
 * its limits. Nothing is overridden here, so a change to this page is a change to the table, with
 * the key list kept in step.
 */
#include "editor/CPerformance.h"

#include "editor/COptionsFile.h"

namespace {

// All fields of this page share one section, "[Performance]", which is slot 12.
constexpr int P = COptionsFile::Performance;
constexpr FieldType I = FieldType::Integer;
constexpr FieldType C = FieldType::Check;

// Builds the table anew on each call and returns it by value. The designated initialisers must
// keep the order in which FieldSpec declares its members; those left out, such as the limits of a
// check box, take their defaults.
std::vector<FieldSpec> Fields()
{
    // The key, not the label, names the line in the options file: "Display Frame Rate" is stored
    // as DisplayMetrics, so a label can be reworded but a key cannot. Group names of one and of
    // two spaces are different strings, and trimming them would make the two groups one.
    // PoofOptimize pairs a number with each text and is marked sorted: alphabetically the texts
    // run 3, 0, 2, 1, so a list position is not the value. MeshCacheMemorySize is the one Kilo
    // field; its maximum of 512000000 is 500000 * 1024.
    return {
        {.control = 1051, .label = "Far Clipping Plane Distance", .key = "FarClippingPlaneDistance", .slot = P, .type = I, .group = "", .spin = 1099, .minimum = 1, .maximum = 50000, .tooltip = "distance at which scenery is rendered."},
        {.control = 1052, .label = "Middle Clipping Plane Distance", .key = "MiddleClippingPlaneDistance", .slot = P, .type = I, .group = "", .spin = 1102, .minimum = 1, .maximum = 50000, .tooltip = "distance at which items are rendered."},
        {.control = 1060, .label = "Dungeon Clipping Plane Dist", .key = "DungeonClippingPlaneDistance", .slot = P, .type = I, .group = "", .spin = 1106, .minimum = 1, .maximum = 10000, .tooltip = "distance at which items are rendered in dungeons"},
        {.control = 1054, .label = "Camera Zoom", .key = "CameraZoom", .slot = P, .type = I, .group = "", .spin = 1100, .minimum = 1, .maximum = 10000, .tooltip = "Camera focal length"},
        {.control = 1055, .label = "Camera Distance", .key = "CameraDistance", .slot = P, .type = I, .group = "", .spin = 1101, .minimum = 1, .maximum = 10000, .tooltip = "Camera distance from Avatar"},
        {.control = 1056, .label = "Maximum Portal Range", .key = "MaximumPortalRange", .slot = P, .type = I, .group = "", .spin = 1103, .minimum = 1, .maximum = 10000, .tooltip = "The range through which\r\nwindows can be seen through."},
        {.control = 1057, .label = "Max Obj Cull Size", .key = "MaxObjCullSize", .slot = P, .type = I, .group = "", .spin = 1104, .minimum = 1, .maximum = 100, .tooltip = "Screen radius of objects culled"},
        {.control = 1058, .label = "Cull Start Distance", .key = "CullStartDist", .slot = P, .type = I, .group = "", .spin = 1105, .minimum = 1, .maximum = 10000, .tooltip = "distance culling starts"},
        {.control = 1053, .label = "Use 16 BitTextures", .key = "Use16BitTextures", .slot = P, .type = C, .group = " ", .tooltip = "Enables 16-bit texture maps"},
        {.control = 1061, .label = "Use Compressed Textures", .key = "UseCompressedTextures", .slot = P, .type = C, .group = " ", .tooltip = "use the compressed texture set for D3D"},
        {.control = 1062, .label = "Hi Res Sky", .key = "HiResSky", .slot = P, .type = C, .group = " ", .tooltip = "enable the hi-res sky (runs slower)"},
        {.control = 1070, .label = "Use Terrain Detail Levels", .key = "UseTerrainDetailLevels", .slot = P, .type = C, .group = " ", .tooltip = "Enable Terrain Detail Level"},
        {.control = 1059, .label = "Poof Flames", .key = "PoofFlames", .slot = P, .type = C, .group = " ", .tooltip = "Are particle-system flames allowed"},
        {.control = 1071, .label = "Poof Optimize", .key = "PoofOptimize", .slot = P, .type = FieldType::Combo, .group = " ",
         .items = {{0, "no optimization"},
                   {1, "non-critical particles calculated but not transformed"},
                   {2, "non-critical particles are neither calculated nor transformed"},
                   {3, "all particles, critical or not, cease incepting children"}},
         .sorted = true, .tooltip = "Poof optimization level"},
        {.control = 1063, .label = "Dead Pool Life Time", .key = "DeadPoolLifeTime", .slot = P, .type = I, .group = "  ", .spin = 1107, .minimum = 1, .maximum = 500, .tooltip = "Number of frames that unused D3D\r\ntexture surfaces stay around."},
        {.control = 1064, .label = "Dead Pool Size", .key = "DeadPoolSize", .slot = P, .type = I, .group = "  ", .spin = 1108, .minimum = 1, .maximum = 128, .tooltip = "Maximum number of textures of each\r\nsize kept in the dead pool"},
        {.control = 1065, .label = "Display Frame Rate", .key = "DisplayMetrics", .slot = P, .type = C, .group = "  ", .tooltip = "display frame rate on-screen"},
        {.control = 1068, .label = "Mesh Cache Memory Size", .key = "MeshCacheMemorySize", .slot = P, .type = FieldType::Kilo, .group = "  ", .spin = 1109, .minimum = 1, .maximum = 512000000, .tooltip = "Size (in bytes) of\r\nthe RAM cache for meshes", .unit = "Kb"},
        {.control = 1067, .label = "Mesh Cache Dead Time", .key = "MeshCacheDeadTime", .slot = P, .type = I, .group = "  ", .spin = 1110, .minimum = 1, .maximum = 500, .tooltip = "Number of frames that an un-used\r\nmesh stays in memory."},
        {.control = 1069, .label = "Max Instances Per Frame", .key = "MaxInstancesPerFrame", .slot = P, .type = I, .group = "  ", .spin = 1111, .minimum = 1, .maximum = 100, .tooltip = "Max # of mesh instances\r\ncreated per frame."},
        {.control = 1066, .label = "Max Meshes Per Frame", .key = "MaxMeshesPerFrame", .slot = P, .type = I, .group = "  ", .spin = 1112, .minimum = 1, .maximum = 50, .tooltip = "Max # meshes read from disk each frame.\r\nIncreasing this number will cause the game\r\nto run slower, but will pop items into view sooner."},
    };
}

} // namespace

// The second list holds the same 21 keys as Fields, but in its own order: the check boxes first,
// then the numeric fields, and PoofOptimize last. A key added to or renamed in the table has to be
// changed here as well, since nothing in this constructor compares the two.
CPerformance::CPerformance(COptionsFile& file, const bool& tooltipFlag, QWidget* parent)
    : CSettingsPage(file, tooltipFlag, Fields(),
                    {"Use16BitTextures", "PoofFlames", "UseCompressedTextures", "HiResSky", "DisplayMetrics",
                     "UseTerrainDetailLevels", "FarClippingPlaneDistance", "MiddleClippingPlaneDistance", "CameraZoom",
                     "MaximumPortalRange", "CameraDistance", "MaxObjCullSize", "CullStartDist",
                     "DungeonClippingPlaneDistance", "DeadPoolLifeTime", "DeadPoolSize", "MaxMeshesPerFrame",
                     "MeshCacheDeadTime", "MeshCacheMemorySize", "MaxInstancesPerFrame", "PoofOptimize"},
                    parent)
{
    // The object name repeats the class name, as on the lighting page, so findChild can reach the
    // page by it.
    setObjectName(QStringLiteral("CPerformance"));
}
