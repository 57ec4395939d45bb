// The creatures' skeletons and clips (data/creatures/): each creature stands on its appearance's
// nodes, holds the clips its code plays, and its written clips fire the markers the code waits for
// (the strikes' 99, the breaths', the dragon's wing beat) and end where the code waits for an end.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "core/RegistryManager.h"
#include "motion/animation/AnimFileManager.h"
#include "motion/animation/ElementAnimation.h"
#include "motion/animation/FrameCallbackTable.h"
#include "motion/animation/QOAnimCon.h"
#include "npc/StrikeKind.h"
#include "scene/Element.h"
#include "tests/support/SkeletonModel.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tools/SampleArt.h"
#include "tools/SampleTexts.h"
#include "tools/SkeletonSource.h"

namespace {

// What the code of each creature plays: clips it lets run on (travel and idle
// animations, which loop), clips whose end it waits for, and the contact markers it acts on.
struct Creature {
    const char* name;
    int appearance;
    std::vector<int> looping;
    std::vector<int> ending;
    std::vector<std::pair<int, int>> contacts;   // animation, marker value
    std::vector<const char*> lookedUp;           // node names the code finds through the registry
};

const std::vector<Creature>& creatures()
{
    static const std::vector<Creature> table = {
        {"songbird", 282, {807, 810}, {811, 812, 813}, {}, {}},
        {"butterfly", 283, {237, 815}, {814}, {}, {}},
        {"fish school", 284, {359, 358}, {357}, {}, {}},
        {"sea serpent", 285, {1001, 1000, 1004, 1007}, {235, 998}, {{235, 99}}, {"HEAD"}},
        {"vulture", 286, {754, 760, 762, 763, 764, 765, 766}, {769, 768, 759, 821, 965, 751, 767, 966, 761},
         {{821, 99}, {965, 99}, {751, 99}}, {}},
        {"ghost", 287, {989, 992, 505, 594}, {591, 589, 592, 595, 504}, {{591, 99}}, {"HEAD"}},
        {"dragon", 288, {841, 842, 837, 854, 855}, {844, 849, 853, 845, 847, 846, 848, 838, 843},
         {{844, 1313}, {845, 99}, {847, 99}}, {"SPELL"}},
        {"bat", 340, {505, 590}, {587, 588}, {}, {}},
        {"dragonfly", 341, {1091}, {1092}, {}, {}},
        {"slasher", 342, {1049}, {1048, 1051}, {{1048, 99}}, {"SPELL"}},
        {"predatory fish", 343, {945, 946, 941}, {938, 940, 357}, {{938, 99}}, {}},
        {"small fish", 344, {359, 358}, {357}, {}, {}},
        {"silver wyvern", 345, {1071}, {}, {}, {}},
        {"daemon", 295, {172, 174, 180, 181, 177, 178, 790, 603},
         {287, 288, 301, 260, 308, 311, 261, 274, 276, 305, 805, 656, 638, 675, 694, 1070},
         {{1070, 99}, {287, 999}, {288, 999}, {301, 999}, {260, 999}, {308, 999}, {311, 999}, {261, 999}, {274, 999},
          {276, 999}, {305, 999}, {805, 999}},
         {}},
        {"gazer", 296, {1063, 1015, 1012, 1013, 1014}, {1021, 1023, 1010, 1011, 1016, 1018, 1019, 1020, 1022},
         {{1010, 99}, {1011, 99}, {1012, 1}, {1013, 1}, {1014, 1}},
         {"SECT_1", "SECT_1A", "SECT_2", "SECT_2A", "SECT_3", "SECT_3A", "SECT_4", "SECT_4A", "SECT_5", "SECT_5A", "SECT_7",
          "NODE_SPELL"}},
        {"pale striker", 304, {172, 991}, {990}, {{990, 99}}, {}},
        {"gargoyle queen", 297, {890, 892}, {895, 896, 891, 868, 893}, {{896, 1}, {896, 2}, {891, 0}, {868, 99}, {892, 1}},
         {"STONE_HAND"}},
        {"winged gargoyle", 298, {172, 174, 179, 180, 181, 177, 178, 186, 1083, 899, 901, 905},
         {1062, 900, 889, 904, 656, 638, 675, 694}, {{900, 99}, {889, 99}},
         {"LEFT_WING_A", "LEFT_WING_G", "RIGHT_WING_A", "RIGHT_WING_G"}},
        {"creeper", 299, {1058, 1065}, {1064, 1057, 1066, 1067}, {{1064, 99}, {1057, 1}}, {"SPITTER"}},
        {"crusty", 300, {1028, 1046, 1040, 1041, 1042, 1043, 1044, 1045, 1047, 1029, 1030},
         {1038, 1039, 1031, 1032, 1024, 1025, 1026, 1034, 1035, 1036, 1037}, {{1024, 99}, {1025, 99}, {1026, 99}, {1045, 0}},
         {}},
        {"chest mimic", 301, {1073, 1075, 1077, 1078, 1082}, {1072, 1079, 1080, 1081}, {{1079, 99}, {1080, 99}, {1082, 1}},
         {"Hinge_L"}},
        {"light bearer", 303, {172}, {}, {}, {}},
        {"wolf", 310, {774, 784, 788, 1119, 949, 950, 951, 953},
         {773, 775, 776, 777, 778, 779, 780, 781, 783, 818, 819, 955, 956, 782, 786},
         {{773, 99}, {955, 99}, {956, 99}, {781, 1}, {781, 2}, {783, 1}, {782, 1}, {786, 1}}, {"SPELL", "HEAD"}},
        {"giant spider", 311, {925, 934}, {915, 916, 917, 919, 920, 921, 922, 923, 928},
         {{915, 99}, {916, 99}, {917, 99}, {928, 1}}, {"NODE_ATTACK"}},
        {"phase spider", 312, {925, 934}, {915, 928}, {{915, 99}, {928, 1}}, {"NODE_ATTACK"}},
        {"small spider", 313, {925, 934}, {915, 916, 917, 919, 920, 921, 922, 923, 928},
         {{915, 99}, {916, 99}, {917, 99}, {928, 1}}, {"NODE_ATTACK"}},
        {"zombie", 314, {912, 872}, {873, 874, 875}, {{873, 99}}, {"RIGHT_HAND"}},
        {"zombie torso", 315, {914, 881}, {876, 878, 877}, {{876, 99}}, {"RIGHT_HAND"}},
        {"zombie legs", 316, {913, 888}, {882, 884, 883}, {{882, 99}}, {"RIGHT_HAND"}},
        {"giant rat", 317, {361, 366}, {360, 362, 363, 364, 365, 352}, {{360, 99}}, {"HEAD"}},
        {"small rat", 318, {772, 787, 771, 770}, {}, {}, {}},
        {"goat", 319, {342, 236}, {343, 341}, {}, {}},
        {"swan", 320, {1099}, {1102, 1101, 1100}, {{1102, 1}}, {}},
        {"chicken", 321, {1093, 1098, 1096, 1095}, {1097, 1094}, {}, {}},
    };
    return table;
}

std::vector<SkeletonSource> loadCreatures()
{
    std::vector<SkeletonSource> sources;
    std::string error;
    EXPECT_TRUE(SkeletonSource::parseSources({SAMPLE_CREATURES_FOLDER}, sources, error)) << error;
    return sources;
}

const SkeletonSource* drawnAs(const std::vector<SkeletonSource>& sources, int appearance)
{
    for (const SkeletonSource& source : sources)
        if (std::find(source.appearances.begin(), source.appearances.end(), appearance) != source.appearances.end())
            return &source;
    return nullptr;
}

bool loops(const AnimationClip& clip)
{
    return std::any_of(clip.markers.begin(), clip.markers.end(), [](const AnimationMarker& m) { return m.id == 1; });
}

// What the recording callback saw: (animation, value) of each contact and each end.
std::vector<std::pair<int, int>> contactsSeen;
std::vector<int> endsSeen;
constexpr int ContactEntry = 35;
constexpr int EndEntry = 36;

void recordContact(std::int32_t animation, std::int32_t value, const ItemHandle&, std::int32_t, std::int32_t)
{
    contactsSeen.emplace_back(animation, value);
}

void recordEnd(std::int32_t animation, std::int32_t, const ItemHandle&, std::int32_t, std::int32_t)
{
    endsSeen.push_back(animation);
}

// The gazer's stalk contacts: recorded, and 666 and 777 change the stalks' flags as its code does.
QOAnimCon* stalks = nullptr;
constexpr int StalkEntry = 34;
constexpr std::uint32_t StalkMarkerFlags = 13;

void stalkContact(std::int32_t animation, std::int32_t value, const ItemHandle&, std::int32_t, std::int32_t)
{
    contactsSeen.emplace_back(animation, value);
    if (value == 666)
        stalks->changeFlags(animation, 1, 0);
    else if (value == 777)
        stalks->changeFlags(animation, 0, StalkMarkerFlags);
}

// Every source of clips together (the humanoid's, the book's, the creatures') makes one archive's
// clips; an animation number that two sources give is one clip carrying both skeletons' tracks when
// they agree on its length, rate and markers, and is refused, naming the later file, otherwise.
TEST(CreatureSkeletons, AllSourcesTogetherMakeOneClipPerNumber)
{
    std::vector<SkeletonSource> sources;
    std::vector<AnimationClip> clips;
    std::string error;
    ASSERT_TRUE(SkeletonSource::parseSources({SAMPLE_HUMANOID_SOURCE, SAMPLE_BOOK_SOURCE, SAMPLE_CREATURES_FOLDER},
                                             sources, error))
        << error;
    // Beside the humanoid and the book, a source for each creature (one may draw several appearances).
    std::set<const SkeletonSource*> drawing;
    for (const Creature& creature : creatures())
        drawing.insert(drawnAs(sources, creature.appearance));
    drawing.erase(nullptr);
    EXPECT_GE(sources.size(), 2u + drawing.size());
    ASSERT_TRUE(SkeletonSource::joinClips(sources, clips, error)) << error;
    // One clip a number, keeping every source's tracks (the ghost's and the bat's 505 among them).
    std::set<std::int32_t> numbers;
    std::size_t tracks = 0;
    for (const SkeletonSource& source : sources)
        for (const AnimationClip& clip : source.clips) {
            numbers.insert(clip.animationId);
            tracks += clip.tracks.size();
        }
    EXPECT_EQ(clips.size(), numbers.size());
    std::size_t joinedTracks = 0;
    for (const AnimationClip& clip : clips)
        joinedTracks += clip.tracks.size();
    EXPECT_EQ(joinedTracks, tracks);

    // The songbird's flight (807: 12 frames at 30, a loop marker at 399) shared by another bird.
    const char* bones = R"("bones": [{"name": "OTHER", "number": 9001, "parent": "", "offset": [0, 0, 0]},
                                     {"name": "OTHER_WING", "number": 9002, "parent": "OTHER", "offset": [0, 0, 1]},
                                     {"name": "BIRD_WING_L", "number": 3111, "parent": "OTHER", "offset": [0, 0, 1]}])";
    const auto clip = [](const char* bone, int frames, int loopAt) {
        return std::string(R"({"id": 807, "name": "other flight", "frames": )") + std::to_string(frames) +
               R"(, "rate": 30, "tracks": [{"bone": ")" + bone + R"(", "axis": "y", "angles": [0, 20, 0]}],
                  "markers": [{"time": )" + std::to_string(loopAt) + R"(, "id": 1, "value": 0}]})";
    };
    const struct {
        std::string clip;
        const char* refusal;   // null: joined
    } cases[] = {
        {clip("OTHER_WING", 12, 399), nullptr},
        {clip("OTHER_WING", 15, 399), "other frames, rate or markers"},
        {clip("OTHER_WING", 12, 300), "other frames, rate or markers"},
        {clip("BIRD_WING_L", 12, 399), "turns bone 3111"},
    };
    for (const auto& c : cases) {
        testsupport::TempDir folder;
        testsupport::writeWholeFile(folder.file("other.json"), std::string("{") + bones + R"(, "clips": [)" + c.clip + "]}");
        ASSERT_TRUE(SkeletonSource::parseSources({SAMPLE_CREATURES_FOLDER, folder.file("other.json")}, sources, error) ==
                    (c.refusal == nullptr))
            << c.clip << "\n" << error;
        if (c.refusal) {
            EXPECT_NE(error.find("other.json: clip 807"), std::string::npos) << error;
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            EXPECT_TRUE(sources.empty());
            continue;
        }
        ASSERT_TRUE(SkeletonSource::joinClips(sources, clips, error)) << error;
        const auto flight = std::find_if(clips.begin(), clips.end(), [](const AnimationClip& a) { return a.animationId == 807; });
        ASSERT_NE(flight, clips.end());
        EXPECT_EQ(flight->trackIds, (std::vector<std::int32_t>{3111, 3112, 9002}));
    }
}

// A creature's leap may carry its own root bone along a path, as the humanoid's jumps carry the pelvis.
TEST(CreatureSkeletons, ASourceNamesTheBoneItsRootPathsMove)
{
    SkeletonSource fish;
    std::string error;
    ASSERT_TRUE(fish.parse(R"({"bones": [{"name": "FISH", "number": 7, "parent": "", "offset": [0, 0, 0]},
                                         {"name": "FISH_TAIL", "number": 8, "parent": "FISH", "offset": [0, -8, 0]}],
                               "rootBone": "FISH", "appearances": [344],
                               "clips": [{"id": 12, "name": "leap", "frames": 30, "rate": 30,
                                          "tracks": [{"bone": "FISH_TAIL", "axis": "x", "angles": [0, 30]}],
                                          "root": [[0, 0, 0], [0, 20, 40], [0, 40, 0]]}]})",
                           error))
        << error;
    EXPECT_EQ(fish.appearances, std::vector<int>{344});
    const AnimationClip* leap = fish.findClip(12);
    ASSERT_NE(leap, nullptr);
    ASSERT_EQ(leap->trackIds, (std::vector<std::int32_t>{8, 7}));
    const AnimationTrack& root = leap->tracks.back();
    ASSERT_EQ(root.keys.size(), 3u);
    EXPECT_EQ(root.keys[1].time, 500);
    EXPECT_EQ(root.keys[1].translation, Vector3(0, 20, 40));
}

// Each creature's appearance is jointed on its skeleton: one node per bone in order, with the bone's
// name, number, parent and offset; the nodes its code looks up by name carry the registered number.
TEST(CreatureSkeletons, EachCreatureStandsOnItsAppearancesNodes)
{
    const std::vector<SkeletonSource> sources = loadCreatures();
    SampleArt art;
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(art.parseFile(SAMPLE_ART_SOURCE, error)) << error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    for (const SkeletonSource& source : sources) {
        ASSERT_FALSE(source.appearances.empty());
        for (int id : source.appearances) {
            const auto look = std::find_if(art.appearances.begin(), art.appearances.end(),
                                           [&](const SampleArt::Appearance& a) { return a.id == id; });
            ASSERT_NE(look, art.appearances.end()) << id;
            ASSERT_EQ(look->nodes.size(), source.bones.size()) << id;
            for (std::size_t n = 0; n < source.bones.size(); ++n) {
                const SkeletonSource::Bone& bone = source.bones[n];
                const SampleArt::Node& node = look->nodes[n];
                EXPECT_EQ(node.name, bone.name) << id;
                EXPECT_EQ(node.nameId, bone.number) << id << " " << bone.name;
                EXPECT_EQ(node.parentNameId, bone.parent < 0 ? 0 : source.bones[std::size_t(bone.parent)].number)
                    << id << " " << bone.name;
                EXPECT_EQ(node.offset, bone.offset) << id << " " << bone.name;
            }
        }
    }
    for (const Creature& creature : creatures()) {
        const SkeletonSource* skeleton = drawnAs(sources, creature.appearance);
        ASSERT_NE(skeleton, nullptr) << creature.name;
        for (const char* name : creature.lookedUp) {
            const SkeletonSource::Bone* bone = skeleton->findBone(name);
            ASSERT_NE(bone, nullptr) << creature.name << " " << name;
            const auto registered = std::find_if(texts.registry.begin(), texts.registry.end(),
                                                 [&](const SampleTexts::Name& n) { return n.name == name; });
            ASSERT_NE(registered, texts.registry.end()) << name;
            EXPECT_EQ(registered->number, bone->number) << creature.name << " " << name;
        }
    }
}

// The clips a creature's code plays are there; those whose end it waits for end (no loop marker),
// those it leaves running loop, and the contact markers it acts on are in place.
TEST(CreatureSkeletons, TheClipsTheCodePlaysLoopOrEndAsItWaits)
{
    const std::vector<SkeletonSource> sources = loadCreatures();
    for (const Creature& creature : creatures()) {
        const SkeletonSource* skeleton = drawnAs(sources, creature.appearance);
        ASSERT_NE(skeleton, nullptr) << creature.name;
        for (int id : creature.looping) {
            const AnimationClip* clip = skeleton->findClip(id);
            ASSERT_NE(clip, nullptr) << creature.name << " " << id;
            EXPECT_TRUE(loops(*clip)) << creature.name << " " << id;
        }
        for (int id : creature.ending) {
            const AnimationClip* clip = skeleton->findClip(id);
            ASSERT_NE(clip, nullptr) << creature.name << " " << id;
            EXPECT_FALSE(loops(*clip)) << creature.name << " " << id;
        }
        for (const auto& [id, value] : creature.contacts) {
            const AnimationClip* clip = skeleton->findClip(id);
            ASSERT_NE(clip, nullptr) << creature.name << " " << id;
            const auto parameter = static_cast<std::uint32_t>(value);
            EXPECT_TRUE(std::any_of(clip->markers.begin(), clip->markers.end(), [&](const AnimationMarker& m) {
                return m.id == 2 && m.parameter == parameter;
            })) << creature.name << " " << id;
        }
    }
}

// Written into the archive and played on a model of the skeleton, a clip the code waits on fires its
// contact marker once and ends (returning to the creature's idle), and a looping one keeps playing;
// the gazer's stalks keep bringing their eyes' markers.
TEST(CreatureSkeletons, WrittenClipsFireTheirMarkersAndEnd)
{
    const std::vector<SkeletonSource> sources = loadCreatures();
    SkeletonSource all;
    std::string failed;
    ASSERT_TRUE(SkeletonSource::joinClips(sources, all.clips, failed)) << failed;
    std::string names;
    for (const SkeletonSource& source : sources)
        for (const SkeletonSource::Bone& bone : source.bones)
            names += std::to_string(bone.number) + " " + bone.name + "\n";
    testsupport::TempDir game;
    std::filesystem::create_directories(game.file("static"));
    ASSERT_TRUE(all.writeAnimations(game.path(), failed)) << failed;
    RegistryManager registry;
    registry.loadText(names);
    AnimFileManager files(game.file("static/anim.flx"), false);
    initProcessTable();
    setProcessRegistrationEnabled(false);
    FrameCallbackTable::setAnimation(ContactEntry, &recordContact);
    FrameCallbackTable::setAnimation(EndEntry, &recordEnd);
    FrameCallbackTable::setAnimation(StalkEntry, &stalkContact);

    for (const Creature& creature : creatures()) {
        const SkeletonSource* skeleton = drawnAs(sources, creature.appearance);
        ASSERT_NE(skeleton, nullptr) << creature.name;
        Element body;
        ASSERT_TRUE(testsupport::addSkeletonNodes(*skeleton, body, failed)) << failed;
        QOAnimCon* controller = createAnimController(body);
        ASSERT_TRUE(controller->setIdleAnimation(creature.looping.front())) << creature.name;
        const auto play = [&](int id) {
            AnimRequest request;
            request.animationId = id;
            request.callbacks[CallbackContact] = {ContactEntry, 0, 0};
            request.callbacks[CallbackAnimEnd] = {EndEntry, 0, 0};
            EXPECT_TRUE(controller->playAnimation(request)) << creature.name << " " << id;
            // The clip it replaced has ended by now.
            contactsSeen.clear();
            endsSeen.clear();
            const std::int32_t length = skeleton->findClip(id)->lengthMs();
            for (std::int32_t t = 0; t < 2 * length + 200; t += 40)
                controller->update(40);
        };
        for (int id : creature.ending) {
            play(id);
            EXPECT_EQ(endsSeen, std::vector<int>{id}) << creature.name << " " << id;
            std::vector<std::pair<int, int>> wanted;
            for (const auto& contact : creature.contacts)
                if (contact.first == id)
                    wanted.push_back(contact);
            EXPECT_EQ(contactsSeen, wanted) << creature.name << " " << id;
        }
        for (int id : creature.looping) {
            play(id);
            EXPECT_TRUE(endsSeen.empty()) << creature.name << " " << id;
        }
        deleteAnimController(body);
    }

    // The gazer's stalks as its code drives them: 1015 started up to 1000 ms in with its loop marker
    // unheeded, 666 unheeding it and 777 (an eye chosen) heeding it again. Whatever the start, the
    // stalks go on looping and every cycle brings each eye's marker after a 777.
    const SkeletonSource* gazer = drawnAs(sources, 296);
    ASSERT_NE(gazer, nullptr);
    for (const std::int32_t start : {0, 500, 1000}) {
        Element body;
        ASSERT_TRUE(testsupport::addSkeletonNodes(*gazer, body, failed)) << failed;
        stalks = createAnimController(body);
        AnimRequest request;
        request.animationId = 1015;
        request.startTime = start;
        request.mask = 1;
        request.callbacks[CallbackContact] = {StalkEntry, 0, 0};
        request.callbacks[CallbackAnimEnd] = {EndEntry, 0, 0};
        ASSERT_TRUE(stalks->playAnimation(request));
        contactsSeen.clear();
        endsSeen.clear();
        for (std::int32_t t = 0; t < 3 * gazer->findClip(1015)->lengthMs(); t += 40)
            stalks->update(40);
        EXPECT_TRUE(endsSeen.empty()) << start;
        std::vector<int> afterChoice;
        bool chosen = false;
        for (const auto& [animation, value] : contactsSeen) {
            if (value == 777)
                chosen = true;
            else if (chosen && value >= 1 && value <= 5)
                afterChoice.push_back(value);
        }
        EXPECT_GE(afterChoice.size(), 10u) << start;
        for (int eye = 1; eye <= 5; ++eye)
            EXPECT_GE(std::count(afterChoice.begin(), afterChoice.end(), eye), 2) << start << " eye " << eye;
        deleteAnimController(body);
    }
    FrameCallbackTable::setAnimation(ContactEntry, nullptr);
    FrameCallbackTable::setAnimation(EndEntry, nullptr);
    FrameCallbackTable::setAnimation(StalkEntry, nullptr);
    setProcessRegistrationEnabled(true);
}

// Where the wolf's bite strikes at its contact marker. A combatant stops where another's reach meets
// its own (the wolf's 52.5 and a person's 30: 1.5 times a cylinder radius of 20), so the bite must land
// there: the sphere of strike kind 6, 28 along HEAD's z axis with radius 20, meets a person standing
// that far ahead (facing -y) when its centre lies within the radius plus the person's reach.
Vector3 biteCentre;
Element* biting = nullptr;
QOAnimCon* bitingController = nullptr;

void recordBite(std::int32_t, std::int32_t, const ItemHandle&, std::int32_t, std::int32_t)
{
    bitingController->poseNow();
    biting->updateTransforms();
    const ElementInstance* head = biting->findNode(1, nullptr, 0);
    ASSERT_NE(head, nullptr);
    biteCentre = head->worldTransform * Vector3(0.0f, 0.0f, getStrikeKind(6)->offset);
}

TEST(CreatureSkeletons, TheWolfsBiteReachesAPersonAtTheirContactDistance)
{
    constexpr float WolfReach = 52.5f, PersonReach = 30.0f, PersonHeight = 90.0f;
    const std::vector<SkeletonSource> sources = loadCreatures();
    const SkeletonSource* wolf = drawnAs(sources, 310);
    ASSERT_NE(wolf, nullptr);
    std::string failed;
    testsupport::TempDir game;
    std::filesystem::create_directories(game.file("static"));
    ASSERT_TRUE(wolf->writeAnimations(game.path(), failed)) << failed;
    AnimFileManager files(game.file("static/anim.flx"), false);
    initProcessTable();
    setProcessRegistrationEnabled(false);
    FrameCallbackTable::setAnimation(ContactEntry, &recordBite);
    Element body;
    ASSERT_TRUE(testsupport::addSkeletonNodes(*wolf, body, failed)) << failed;
    biting = &body;
    bitingController = createAnimController(body);
    ASSERT_TRUE(bitingController->setIdleAnimation(774));
    for (const int bite : {773, 955, 956}) {
        biteCentre = Vector3(0.0f, 0.0f, -1000.0f);
        AnimRequest request;
        request.animationId = bite;
        request.callbacks[CallbackContact] = {ContactEntry, 0, 0};
        ASSERT_TRUE(bitingController->playAnimation(request)) << bite;
        for (std::int32_t t = 0; t < wolf->findClip(bite)->lengthMs() + 200; t += 40)
            bitingController->update(40);
        const float radius = getStrikeKind(6)->radiusFactor;
        const Vector3 person(0.0f, -(WolfReach + PersonReach + 1.0f), 0.0f);
        EXPECT_LE(std::hypot(biteCentre.x - person.x, biteCentre.y - person.y) - PersonReach, radius)
            << bite << ": the bite lands " << -biteCentre.y << " ahead";
        EXPECT_GE(biteCentre.z + radius, person.z) << bite;
        EXPECT_LE(biteCentre.z - radius, person.z + PersonHeight) << bite;
    }
    deleteAnimController(body);
    FrameCallbackTable::setAnimation(ContactEntry, nullptr);
    setProcessRegistrationEnabled(true);
}

} // namespace
