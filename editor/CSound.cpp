/*
 * Describes the sound page as a table of fields and leaves the work on them to CSettingsPage.
 * Fields builds the table, one row per setting with its control, file key, slot and type; the
 * constructor hands that table and a separate list of keys to the base class and adds only an
 * object name. No state is kept here. A new setting needs a row in the table, and its key has to
 * be considered for the list as well, since neither is derived from the other.
 */
#include "editor/CSound.h"

#include "editor/COptionsFile.h"

namespace {

// Slots of COptionsFile that the rows name: the last three rows, the conversation switches, use V,
// and the rows before them use S. A new row must pick its slot by hand, as slot and group are set
// separately.
constexpr int S = COptionsFile::Sound;
constexpr int V = COptionsFile::Conversation;
// Short names for the field types used by several rows; Combo and ReadOnly serve one row each and
// are written out. The I, R and L rows each carry a spin control with a minimum and a maximum,
// while the C rows carry none of these.
constexpr FieldType I = FieldType::Integer;
constexpr FieldType C = FieldType::Check;
// The bounds of these rows are whole numbers on a larger scale than the tooltips use: MinDist has
// a maximum of 2500 where its tooltip speaks of templates up to 25.0, a factor of 100.
constexpr FieldType R = FieldType::Real100;
// The four Volume rows run from 0 to 100, but AvatarOffset counts the other way: by its tooltip, 0
// leaves the avatar's sounds at full volume and 100 mutes them.
constexpr FieldType L = FieldType::Volume;

// Builds a new vector at each call. Designated initialisers must follow the order in which
// FieldSpec declares its members, or the code does not compile; members that a row leaves out take
// their defaults. The numbers in control and spin are distinct across the whole table, so a new
// row needs unused ones.
std::vector<FieldSpec> Fields()
{
    // Rows of one group stand together, so a new row belongs beside the others of its group.
    // Enable3D is marked hidden yet stays both here and in the constructor's key list; dropping
    // only its row would leave that list with a key no field describes.
    return {
        {.control = 1004, .label = "Config", .key = "SpeakerConfig", .slot = S, .type = FieldType::Combo, .group = "Speakers",
         .items = {{1, "Headphones"}, {2, "Mono"}, {3, "Quad"}, {4, "Stereo"}, {5, "Surround"}}, .tooltip = "Speaker Configuration."},
        {.control = 1086, .label = "Geometry", .key = "SpeakerGeometry", .slot = S, .type = I, .group = "Speakers", .spin = 1113, .minimum = 1, .maximum = 100, .tooltip = "SpeakerGeometry specifies the angle\r\nbetween speakers if you choose Stereo"},
        {.control = 1002, .label = "Device", .key = "DeviceName", .slot = S, .type = FieldType::ReadOnly, .group = "Speakers"},
        {.control = 1000, .label = "Enable 3D           ", .key = "Enable3D", .slot = S, .type = C, .group = "3D Sounds", .hidden = true, .tooltip = "Enables virtual 3D sound effects"},
        {.control = 1001, .label = "Enable EAX         ", .key = "EnableAcoustics", .slot = S, .type = C, .group = "3D Sounds", .tooltip = "Turn on and off EAX environmental\r\naudio extensions (Echo's etc) "},
        {.control = 1084, .label = "Max 3D sounds", .key = "ASoundCount", .slot = S, .type = I, .group = "3D Sounds", .spin = 1120, .minimum = 1, .maximum = 50, .tooltip = "max # of 3D sounds."},
        {.control = 1075, .label = "Min Dist", .key = "MinDist", .slot = S, .type = R, .group = "3D Sounds", .spin = 1121, .minimum = 1, .maximum = 2500, .tooltip = "This value overrides the \"minimum perceptible attenuation\"\r\ndistance for 3D sounds.  At distances less than this number\r\n(meters), the sounds will get no louder.  (Increasing this \r\nnumber in effect makes all 3D sounds appear louder at the same\r\n distance from you.)  The dialog that adjusts this value for\r\n individual templates ranges from 1.0 to 25.0,\r\nso I'd recommended playing in the 1.0 to 5.0 area. "},
        {.control = 1074, .label = "Roll off", .key = "Rolloff", .slot = S, .type = R, .group = "3D Sounds", .spin = 1122, .minimum = 1, .maximum = 1000, .tooltip = "This value specifies how \"fast\" 3D sounds \"roll off\" to silence.\r\n The default (recommended) is 1.0.  Less than that means roll off\r\n \"slower\", greater means \"faster\".  Don't go less than 0.0, and\r\n I'd advise not to go greater than 1.0, as our balance issue is\r\n already apparent enough (greater than 1.0 will amplify the issue).\r\n However, the *A/V guys* (read as \"not designers, programmers, or\r\n anybody else\") should tweak this value in attempt to better\r\n balance 2D and 3D audio."},
        {.control = 1025, .label = "Skip Frames", .key = "SkipFrames", .slot = S, .type = I, .group = "3D Sounds", .spin = 1089, .minimum = 1, .maximum = 100, .tooltip = "How many frames must pass before\r\nupdating 3D values (position,orientation, velocity, etc.) "},
        {.control = 1085, .label = "Max 2D sounds", .key = "NASoundCount", .slot = S, .type = I, .group = "2D", .spin = 1123, .minimum = 1, .maximum = 50, .tooltip = "max # of 2D sounds"},
        {.control = 1083, .label = "Fall off 2D", .key = "Falloff2D", .slot = S, .type = I, .group = "2D", .spin = 1124, .minimum = 1, .maximum = 10000, .tooltip = "The fall off rate with distance of\r\nnon-associated sounds (this is the\r\nnumber of world units at which the\r\nsound will be muted - linearly falls\r\noff from 0 to this number"},
        {.control = 1078, .label = "Stream Duration", .key = "StreamDuration", .slot = S, .type = I, .group = "2D", .spin = 1125, .minimum = 1, .maximum = 10000, .tooltip = "The # of milliseconds to load\r\n from CD per frame"},
        {.control = 1076, .label = "Crackle Offset", .key = "CrackleOffset", .slot = S, .type = I, .group = "2D", .spin = 1127, .minimum = 1, .maximum = 10000, .tooltip = "To get around a bug in Win98 Gold (our famous \"crackle\" problem)\r\noffset the \"bad\" frequency by this amount.  It also doubles as\r\nthe \"range around the bad frequency\" that we wish to monitor.(Ie, using 50 here would make any frequency from 22000kHz to\r\n22050kHz be 22000kHz, and any frequency from 22050kHz to\r\n22100kHz be 22100kHz.) "},
        {.control = 1003, .label = "Use Notify             ", .key = "UseNotify", .slot = S, .type = C, .group = "2D", .tooltip = "Use the DirectSound \"notification interface\"\r\nto let the sound system know when to update\r\n(rather than polling the play position).\r\nDefault is '0'.  (This will theoretically\r\nbe fixed/work better in DirectX 8) "},
        {.control = 1009, .label = "Debug Streamers  ", .key = "DebugStreamers", .slot = S, .type = C, .group = "2D", .tooltip = "For debugging, use a streamer\r\nthat reads the *entire*  sample at once"},
        {.control = 1081, .label = "Master Volume", .key = "MasterVolume", .slot = S, .type = L, .group = "Volumes", .spin = 1117, .minimum = 0, .maximum = 100, .tooltip = "Master volume, 0=silent, 100 = max (in percent) ", .unit = "Vol"},
        {.control = 1080, .label = "Music Volume", .key = "MusicVolume", .slot = S, .type = L, .group = "Volumes", .spin = 1118, .minimum = 0, .maximum = 100, .tooltip = "Volume of music, 0=silent, 100 = max (in percent) ", .unit = "Vol"},
        {.control = 1079, .label = "Speech Volume", .key = "SpeechVolume", .slot = S, .type = L, .group = "Volumes", .spin = 1119, .minimum = 0, .maximum = 100, .tooltip = "Volume of speech, 0=silent, 100 = max (in percent)", .unit = "Vol"},
        {.control = 1082, .label = "Avatar Sounds", .key = "AvatarOffset", .slot = S, .type = L, .group = "Volumes", .spin = 1116, .minimum = 0, .maximum = 100, .tooltip = "The amount to quiet the Avatar's\r\nown sounds so they aren't too loud\r\n(in %.  0=full volume, 100 = mute)", .unit = "Vol"},
        {.control = 1012, .label = "Use SFX Cache", .key = "UseSFXCache", .slot = S, .type = C, .group = "Sound Effect cache", .tooltip = "Enables sound effect cache"},
        {.control = 1013, .label = "SFX Cache Uses Pool", .key = "SFXCacheUsesPool", .slot = S, .type = C, .group = "Sound Effect cache", .tooltip = "reduces hits to the CD for sounds."},
        {.control = 1072, .label = "SFX Cache Size", .key = "SFXCacheSize", .slot = S, .type = I, .group = "Sound Effect cache", .spin = 1114, .minimum = 1, .maximum = 10000, .tooltip = "reduces hits to the CD for sounds."},
        {.control = 1073, .label = "SFX Cache Expire Time", .key = "SFXCacheExpireTime", .slot = S, .type = I, .group = "Sound Effect cache", .spin = 1115, .minimum = 1, .maximum = 100000, .tooltip = "reduces hits to the CD for sounds."},
        {.control = 1015, .label = "Enable Audio", .key = "EnableAudio", .slot = V, .type = C, .group = "Conversation", .tooltip = "Control audio in conversations"},
        {.control = 1016, .label = "Enable Text", .key = "EnableText", .slot = V, .type = C, .group = "Conversation", .tooltip = "enable text on-screen in conversations"},
        {.control = 1017, .label = "Enable Convo Replies", .key = "EnableConvoReplies", .slot = V, .type = C, .group = "Conversation", .tooltip = "Set EnableAudio to control\r\naudio in conversations."},
    };
}

} // namespace

// The key list runs in a different order from the table, so building it from the table's rows
// would change what the base class receives. It holds 25 keys for 26 rows: DeviceName, the one
// ReadOnly row, is left out. Keys are plain strings in both places, so a misspelt one still
// compiles. The file and the tooltip flag are passed on by reference, not copied here.
CSound::CSound(COptionsFile& file, const bool& tooltipFlag, QWidget* parent)
    : CSettingsPage(file, tooltipFlag, Fields(),
                    {"UseSFXCache", "SFXCacheUsesPool", "DebugStreamers", "UseNotify", "EnableAcoustics", "Enable3D",
                     "SFXCacheSize", "SFXCacheExpireTime", "CrackleOffset", "SkipFrames", "StreamDuration", "Falloff2D",
                     "ASoundCount", "NASoundCount", "SpeakerGeometry", "Rolloff", "MinDist", "AvatarOffset",
                     "MasterVolume", "MusicVolume", "SpeechVolume", "SpeakerConfig", "EnableAudio", "EnableText",
                     "EnableConvoReplies"},
                    parent)
{
    // Qt finds widgets by this name, in findChild and in style sheet selectors such as #CSound, so
    // renaming it can break such lookups.
    setObjectName(QStringLiteral("CSound"));
}
