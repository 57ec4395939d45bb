/*
 * Builds the temporary game folder the editor's tests run in, starts the editor over it and reads
 * back what it left on disk. The two text builders supply a complete options.ini and a small
 * keymap, which Start writes before it creates the application, because the application is handed
 * the folder's path and not the texts. Start must have run before a test asks for the sheet or a
 * tab. Tests then edit the page widgets, and the two OnDisk readers show the result after a save.
 */
#include "tests/editor/EditorFixture.h"

#include "editor/CSetupSheet.h"

#include <QTabWidget>

std::string FullOptionsIni()
{
    // SkipFrames stands under both [Lighting], with 2, and [Sound], with 3, so a lookup that
    // strays out of its section gets a visibly wrong number.
    const char* lines[] = {
        "[Video]", "GammaRed=1.25", "GammaGreen=1.000000", "GammaBlue=0.8", "DDGUID={0}", "D3DGUID={0}",
        "[System]", "TrapErrors=1", "ShowErrors=0",
        "[Conversation]", "EnableAudio=1", "EnableText=1", "EnableConvoReplies=0",
        "[Game]", "TooltipDelayTime=500", "TooltipDisplayTime=2500", "Game Rasterizer=2", "GameMipMapLevel=1",
        "MultiPassChromakey=0", "PromptForDevice=0", "Force4444Alpha=0", "DisableWinKey=1", "DefaultToWalking=0",
        "SpeedFactor=2", "Show GUI=0", "StartTimeOfDay=1500", "LODsFromAvatar=1", "IgnoreZforLODs=0",
        "AttackHoldDuration=300", "KeyboardMouseDistance=20", "GameScreenWidth=800", "GameScreenHeight=600",
        "GameScreenDepth=16", "LODScale=1.0", "Language=En", "MoviePath=movies", "Start=", "SaveStatePath=savegame",
        "[Lighting]", "Flicker=1", "FlickerRange=100", "SkipFrames=2", "AvatarSkipFrames=1", "MoveDelta=10",
        "MaxCount=50", "LightQuality=2", "WaterShading=1", "TreeShadows=0",
        "[Sound]", "DeviceName=Primary Sound Driver", "SpeakerConfig=4", "SpeakerGeometry=5", "Enable3D=1",
        "EnableAcoustics=0", "ASoundCount=8", "NASoundCount=8", "Falloff2D=2000", "StreamDuration=500", "SkipFrames=3",
        "CrackleOffset=50", "UseNotify=0", "DebugStreamers=0", "MasterVolume=90", "MusicVolume=70", "SpeechVolume=100",
        "AvatarOffset=20", "UseSFXCache=1", "SFXCacheUsesPool=1", "SFXCacheSize=2000", "SFXCacheExpireTime=30000",
        "MinDist=1.0", "Rolloff=0.5",
        "[Performance]", "FarClippingPlaneDistance=4000", "MiddleClippingPlaneDistance=2000",
        "DungeonClippingPlaneDistance=1500", "CameraZoom=100", "CameraDistance=300", "MaximumPortalRange=2000",
        "MaxObjCullSize=10", "CullStartDist=1000", "Use16BitTextures=1", "UseCompressedTextures=0", "HiResSky=0",
        "UseTerrainDetailLevels=1", "PoofFlames=1", "PoofOptimize=1", "DeadPoolLifeTime=100", "DeadPoolSize=32",
        "DisplayMetrics=0", "MeshCacheMemorySize=6291456", "MeshCacheDeadTime=200", "MaxInstancesPerFrame=10",
        "MaxMeshesPerFrame=5",
        "[Interface]", "QuickSpellTargeting=0", "Current_Keymap=default.kmp",
        "[Demo]", "Record=0",
    };
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

std::string SampleKeymap()
{
    // A binding needs the blanks around its "=" to be found. [COMMENTS] comes last, so a line that
    // a test appends to this text lands in that section.
    return "; key bindings\r\n"
           "[MOVEMENT COMMANDS]\r\n"
           "w = forward\r\n"
           "s = backward\r\n"
           "space = jump\r\n"
           "mouse_button1 = mouse_button1\r\n"
           "[INTERACTION COMMANDS]\r\n"
           "i = activate_inventory\r\n"
           "h = activate_hand\r\n"
           "escape = pause\r\n"
           "[COMBAT COMMANDS]\r\n"
           "c = enter_combat\r\n"
           "[GENERAL OPTIONS COMMANDS]\r\n"
           "PrintScrn = take_screenshot\r\n"
           "[CAMERA CONTROL COMMANDS]\r\n"
           "Keypad8 = pitch_up\r\n"
           "[ENGINE TUNING COMMANDS]\r\n"
           "[CHEAT COMMANDS]\r\n"
           "ctrl+f = toggle_avatar_fly\r\n"
           "[CODE TEST COMMANDS]\r\n"
           "[COMMENTS]\r\n";
}

// The path comes from dir, which works because the header declares dir before preferences: members
// are built in declaration order.
EditorFixture::EditorFixture() : preferences(QString::fromStdString(dir.file("prefs.ini"))) {}

bool EditorFixture::Start(const std::string& options, const std::string& keymap)
{
    // An empty argument writes nothing, so in a fresh folder the editor finds no such file.
    if (!options.empty())
        testsupport::writeWholeFile(dir.file("options.ini"), options);
    if (!keymap.empty())
        testsupport::writeWholeFile(dir.file("Default.kmp"), keymap);
    app = std::make_unique<CSetupApp>(platform, preferences, QString::fromStdString(dir.path()));
    return app->InitInstance(false);
}

// Dereferences app unchecked, so it may be called just after Start has created it.
CSetupSheet& EditorFixture::Sheet() { return *app->Sheet(); }

QWidget* EditorFixture::ShowTab(int index)
{
    // Leaving a keymap page makes it store its rows in memory, so tests also switch tabs to
    // trigger that write. Asking for the tab already shown changes nothing.
    Sheet().Tabs()->setCurrentIndex(index);
    return Sheet().Page(index);
}

std::string EditorFixture::OptionsOnDisk() const { return testsupport::readWholeFile(dir.file("options.ini")); }
std::string EditorFixture::KeymapOnDisk() const { return testsupport::readWholeFile(dir.file("Default.kmp")); }
