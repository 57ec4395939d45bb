// A spoken line: its speech plays on the speaker (read back from the loopback device) and moves
// the speaker's lips; with subtitles off it draws nothing; it closes when the speech ends.

#include "tests/ui/ItemGumpFixture.h"

#include <cmath>

#include "audio/SoundManager.h"
#include "audio/SoundSettings.h"
#include "audio/SoundWorld.h"
#include "audio/archives/SoundDatabase.h"
#include "core/Canvas.h"
#include "platform/sound/SoundDevice.h"
#include "render/Material.h"
#include "scene/Mesh.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/NullSoundWorld.h"
#include "tests/support/TempDir.h"
#include "tests/support/TriangleElement.h"
#include "tools/SoundDataWriter.h"
#include "ui/VoicedTextGump.h"

namespace {

// Plays one spoken line from a sound archive written on the spot, through a real sound manager
// whose loopback device hands the mix back as samples. No real time passes: listen() renders a
// stretch of sound, moves this clock on by the same span and updates the manager, so the audio and
// the clock stay in step. The test opens a voiced line over an item, checks status, lips, sound
// and canvas, then listens past the end of the speech and expects the line to close. The database
// has to be open before the manager starts and is closed after it is gone.
std::uint32_t soundTicks = 1000;

// Fixed geometry for the mix: the avatar's head and the camera are at the origin, the camera looks
// along +y, and any item's head is 10 units ahead, facing back.
class Listener : public NullSoundWorld {
public:
    bool avatarHead(Vector3* p) override
    {
        *p = Vector3();
        return true;
    }
    bool camera(Vector3* p, Vector3* d, Quaternion* q) override
    {
        *p = Vector3();
        *d = Vector3(0, 1, 0);
        *q = Quaternion();
        return true;
    }
    bool itemHead(const ItemHandle&, Vector3* p, Vector3* f) override
    {
        *p = Vector3(0, 10, 0);
        *f = Vector3(0, -1, 0);
        return true;
    }
    // A handle whose item no longer resolves answers -1 instead of being dereferenced.
    int itemType(const ItemHandle& item) override { return item.get() ? item.get()->type() : -1; }
    void markItemHasSounds(const ItemHandle&) override {}
};

struct VoicedLine : itemgumps::Fixture {
    VoicedLine()
    {
        // Starts from default settings so that nothing set by another test remains, then points
        // the tick count at soundTicks; a lambda without captures can read it because it has
        // namespace scope.
        soundSettings = SoundSettings{};
        soundSettings.loopbackRate = 22050;
        soundSettings.tickCount = [] { return soundTicks; };
        soundWorld = &listener;
        // Speech sample 2: a fifth of a second of a steady tone.
        const std::string data = sounddata::pcmBytes(std::vector<std::int16_t>(4410, 8000));
        testsupport::ArchiveWriter speech(3);
        speech.entry(2, sounddata::sampleEntry(sounddata::makeHeader(0, "line", 22050, 16, 1, SampleHeader::Pcm,
                                                                     static_cast<std::uint32_t>(data.size())),
                                               data));
        EXPECT_TRUE(speech.writeTo(dir.file("speech.flx")));
        SoundDatabaseConfig config;
        config.soundFolder = dir.path();
        config.speechPath = dir.file("speech.flx");
        config.musicPath = dir.file("music.flx");
        openSoundDatabase(config);
        // Created after the database is opened, as the speech comes from there.
        sound = std::make_unique<SoundManager>(5, 5, 1, 100, 1000, 4, 10);
        EXPECT_TRUE(sound->init(nullptr));
    }
    ~VoicedLine() override
    {
        // Takes down in reverse: the gumps, then the manager, then the database, and last the
        // pointer to listener, which is a member and dies with the fixture.
        dispatcher.removeAllRoots();
        sound.reset();
        closeSoundDatabase();
        soundWorld = nullptr;
        soundSettings = SoundSettings{};
    }
    // Renders ms of sound and answers the loudest sample.
    float listen(int ms)
    {
        // 100 ms give 22050 * 100 / 1000 = 2205 frames, and two channels make that 4410 floats.
        const int frames = 22050 * ms / 1000;
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        // Rendering is what plays the sound here; update() must follow it, with the clock already
        // moved on, to notice that a sample has run out.
        sound->device()->render(out.data(), frames);
        soundTicks += static_cast<std::uint32_t>(ms);
        sound->update();
        float loudest = 0.0f;
        for (float v : out)
            loudest = std::max(loudest, std::fabs(v));
        return loudest;
    }

    // Members are destroyed after the destructor's body, so the folder is still there when the
    // database closes its archives.
    testsupport::TempDir dir;
    Listener listener;
    std::unique_ptr<SoundManager> sound;
};

TEST_F(VoicedLine, WithoutSubtitlesItDrawsNothingButSpeaksMovesTheLipsAndClosesWhenTheSpeechEnds)
{
    Item* speaker = world.add(20, WorldPoint(0, 1000, 0), itemgumps::Fixture::OnScreen);
    std::unique_ptr<Element> face = testsupport::triangleElement(Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(0, 0, 10));
    Mesh* mesh = face->root()->mesh();
    mesh->flags |= Mesh::AnimatedMaterials;
    Material& lips = mesh->getMaterials().front();
    lips.animationMode = Material::Speech;
    // The world gets a bare pointer to an element that the test owns.
    world.elements[speaker] = face.get();

    auto* line = ItemAnchoredGump::open<VoicedTextGump>(speaker, "Well met.", 2, 30, true, false, 100, false,
                                                        ItemAnchoredGump::OverItem);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->textKind(), ItemAnchoredGump::VoicedText);
    EXPECT_EQ(sound->getSpeechStatus(ItemHandle(speaker)), 5) << "the speech plays";
    EXPECT_TRUE(lips.animationState & 2) << "the lips move";
    // 100 ms is half of the tone. Its samples are 8000 of 32768, about 0.24, so the limit of 0.01
    // leaves room for the gain of the mix.
    EXPECT_GT(listen(100), 0.01f) << "the line is heard";

    frame();
    const Canvas* canvas = line->surface.canvas();
    ASSERT_NE(canvas, nullptr);
    // 254 is the value of an untouched pixel on this canvas; a single other value means that text
    // was drawn. Rows are stepped by pitch, which need not equal the width.
    bool blank = true;
    for (int y = 0; y < canvas->height; ++y)
        for (int x = 0; x < canvas->width; ++x)
            blank = blank && canvas->pixels[y * canvas->pitch + x] == 254;
    EXPECT_TRUE(blank) << "subtitles off: no text is drawn";

    closeFinishedVoicedGumps(root);
    EXPECT_TRUE(isOpen(line)) << "still speaking";
    // 500 ms more, 600 in all, against a speech of 200.
    for (int i = 0; i < 5; ++i)
        listen(100);
    closeFinishedVoicedGumps(root);
    EXPECT_FALSE(isOpen(line)) << "the speech ended";
    EXPECT_FALSE(lips.animationState & 2) << "the lips are still";
    dispatcher.run();
    // face is destroyed when the test body ends, before the fixture's world, so its entry must go
    // first.
    world.elements.erase(speaker);
}

} // namespace
