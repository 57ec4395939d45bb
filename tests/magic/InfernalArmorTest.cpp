// Infernal Armor and its fade: the bones' alphas over a fade, the damage ticks, the lasting phase,
// the carry-over, a twin that starts worn, and the records.

#include "SpellClassWorld.h"
#include "SpellRecordCheck.h"

#include "core/ProcessTable.h"
#include "core/RegistryManager.h"
#include "magic/MagicManager.h"
#include "magic/SpellSnapshot.h"
#include "magic/spells/ArmourWearer.h"
#include "magic/spells/FadeArmorProcess.h"
#include "magic/spells/SpellInfernalArmor.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

#include <map>
#include <string>

namespace {

// The armour kept as numbers: one instance at a time, its bones' alphas, the light's colour.
class FakeWearer : public ArmourWearer {
public:
    // Instance numbers keep growing and are not reused, so a number held from an earlier armour
    // cannot match a later one. Each attach resets the listed bones: FullAlpha when put on
    // visible, 0 when a fade is to bring them in.
    std::uint32_t attach(Item*, bool visible) override
    {
        ++attaches;
        instance = ++lastInstance;
        for (const Bone& bone : bones)
            alphas[boneNumber(bone.name)] = visible ? FullAlpha : 0;
        return instance;
    }
    // A stale number is ignored and not counted, so detaches tells how often the worn armour
    // really came off.
    void detach(Item*, std::uint32_t number) override
    {
        if (number == instance) {
            alphas.clear();
            instance = 0;
            ++detaches;
        }
    }
    // Answers -1 both for a number that is not the worn instance and for a bone missing from the
    // map. Erasing an entry from alphas is therefore how a test makes a model lack that bone.
    int boneAlpha(Item*, std::uint32_t number, int bone) override
    {
        auto it = alphas.find(bone);
        return number == instance && it != alphas.end() ? it->second : -1;
    }
    // Writing to an erased bone would insert it again, so a fade has to ask boneAlpha first if a
    // missing bone is to stay missing.
    void setBoneAlpha(Item*, std::uint32_t number, int bone, int alpha) override
    {
        if (number == instance)
            alphas[bone] = alpha;
    }
    void refreshAlpha(Item*) override {}
    void addLight(Item*, bool lit) override
    {
        light = true;
        colour = lit ? "255 200 150" : "0 0 0";
    }
    void setLightColour(Item*, int r, int g, int b) override
    {
        colour = std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b);
    }
    void removeLight(Item*) override { light = false; }
    void setFireWalking(Item*, bool on) override { fireWalking = on; }

    // Reads through boneAlpha with the current instance, so with no armour on the answer is -1,
    // not 0.
    int alphaOf(const char* name)
    {
        return boneAlpha(nullptr, instance, registryManager ? registryManager->lookUp(name) : 0);
    }

    std::map<int, int> alphas;
    std::uint32_t instance = 0;
    std::uint32_t lastInstance = 0;
    int attaches = 0;
    int detaches = 0;
    bool light = false;
    std::string colour;
    bool fireWalking = false;
};

class InfernalArmorTest : public SpellClassWorld {
protected:
    // Bones are found by registry number, so the registry is filled with one line per bone,
    // numbered from 100 up. That gives every bone its own key in the wearer's map. Registry and
    // wearer have to be installed before the first cast.
    InfernalArmorTest()
    {
        std::string names;
        int number = 100;
        for (const ArmourWearer::Bone& bone : ArmourWearer::bones)
            names += std::to_string(number++) + " " + bone.name.text() + "\r\n";
        registry.loadText(names);
        registryManager = &registry;
        ArmourWearer::install(&wearer);
    }
    // Processes are killed while the wearer and the registry are still installed, because a dying
    // spell or fade may call them. Both are members, destroyed before the base class destructor
    // runs, so the global pointers must be cleared here.
    ~InfernalArmorTest() override
    {
        killAllProcesses();
        ArmourWearer::install(nullptr);
        registryManager = nullptr;
    }
    // Cast and run until the armour is put on (the fade-in started).
    SpellInfernalArmor* wearArmour(std::uint32_t flags = 0)
    {
        // A refused cast gives null, which also skips the runs. The three runs use whatever
        // world.step the test has set, so with step 0 the fade-in starts without advancing.
        auto* spell = dynamic_cast<SpellInfernalArmor*>(magic.castSpell(avatar, SpellInfernalArmor::SpellNumber, avatar, flags, -1, 16));
        for (int i = 0; spell && i < 3; ++i)
            runProcesses();
        return spell;
    }

    RegistryManager registry;
    FakeWearer wearer;
};

} // namespace

// A model without feet (the first bones to fade) still fades its other bones in: the fade does not
// end while a bone it has is short of the armour's alpha.
TEST_F(InfernalArmorTest, AModelWithoutFeetStillFadesItsOtherBonesIn)
{
    world.step = 0;
    SpellInfernalArmor* spell = wearArmour();
    ASSERT_NE(spell, nullptr);
    const int fadePid = spell->getFadeProcessPid();
    ASSERT_NE(fadePid, -1);
    // The feet are erased after the armour is attached, since attach fills in every listed bone.
    // From here on boneAlpha answers -1 for them, and the fade must not take that as finished.
    for (const RegistryName foot : {RegistryName("LEFT_FOOT"), RegistryName("RIGHT_FOOT")})
        wearer.alphas.erase(ArmourWearer::boneNumber(foot));
    // A run of 0 ms leaves the present bones at alpha 0. A fade that judged its end by the missing
    // feet would stop here.
    runProcesses();
    EXPECT_NE(getProcess(fadePid), nullptr) << "ended before any bone moved";
    world.step = 500;
    // Eight runs of 500 ms make 4000 ms, well past the 2750 ms at which the next test finds the
    // hands and head at full alpha.
    for (int i = 0; i < 8; ++i)
        runProcesses();
    EXPECT_EQ(wearer.alphaOf("HEAD"), ArmourWearer::FullAlpha);
    EXPECT_EQ(wearer.alphaOf("RIGHT_HAND"), ArmourWearer::FullAlpha);
    EXPECT_EQ(getProcess(fadePid), nullptr) << "every bone it has at its alpha";
}

TEST_F(InfernalArmorTest, BonesFadeInFromTheFeetUpAtTheirStartFractions)
{
    world.step = 0;
    SpellInfernalArmor* spell = wearArmour();
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(effects, (std::vector<std::string>{"11 2 0 none", "11 3 0 none"}));
    EXPECT_EQ(callbacks, std::vector<std::string>{"11 1 0"}) << "reported as the armour goes on";
    EXPECT_TRUE(wearer.fireWalking);
    EXPECT_EQ(wearer.colour, "0 0 0") << "the light starts dark";
    const int fadePid = spell->getFadeProcessPid();
    ASSERT_NE(fadePid, -1);
    // The steps add up to the elapsed times: 250, then 250 + 1000 = 1250, then 1250 + 1500 = 2750.
    // The value 87 is half of 175 rounded down: the foot is halfway at 250 ms and the waist at
    // 1250 ms. Only stepMs drives the world; elapsed just labels a failure.
    const struct {
        std::uint32_t stepMs;
        int elapsed;
        std::map<std::string, int> alphas;
    } rows[] = {
        {250, 250, {{"LEFT_FOOT", 87}, {"RIGHT_SHIN", 0}, {"PELVIS", 0}, {"RIGHT_HAND", 0}}},
        {1000, 1250, {{"LEFT_FOOT", 175}, {"PELVIS", 175}, {"WAIST", 87}, {"TORSO", 0}, {"NECK", 0}}},
        {1500, 2750, {{"NECK", 175}, {"HEAD", 175}, {"LEFT_HAND", 175}, {"RIGHT_HAND", 175}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.elapsed);
        world.step = row.stepMs;
        runProcesses();
        for (const auto& [bone, alpha] : row.alphas)
            EXPECT_EQ(wearer.alphaOf(bone.c_str()), alpha) << bone;
    }
    EXPECT_EQ(wearer.colour, "255 200 150") << "full once the frame stepped past 2500 ms";
    world.step = 16;
    // Two short runs give the fade time to end and the spell time to notice, after which the spell
    // must have dropped the pid.
    runProcesses();
    runProcesses();
    EXPECT_EQ(getProcess(fadePid), nullptr) << "every bone at its alpha";
    EXPECT_EQ(spell->getFadeProcessPid(), -1);

    // Ended: the armour fades out and is taken off.
    spell->fail();
    // Fire walking stops in the first run after the end, while the armour itself stays on until
    // the four one-second runs below have faded it out.
    runProcesses();
    EXPECT_FALSE(wearer.fireWalking);
    world.step = 1000;
    for (int i = 0; i < 4; ++i)
        runProcesses();
    EXPECT_EQ(wearer.instance, 0u);
    EXPECT_EQ(wearer.detaches, 1);
    EXPECT_FALSE(wearer.light);
}

TEST_F(InfernalArmorTest, DamageTicksAfterFiveSecondsOnNpcsAround)
{
    Item* npc = world.add(30, {60, 0, 0});
    NPCRecord* record = getNpcRecord(30);
    ASSERT_NE(record, nullptr);
    record->maxHitPoints = record->hitPoints = 100;
    world.step = 1000;
    SpellInfernalArmor* spell = wearArmour(Spell::InstantCast);
    ASSERT_NE(spell, nullptr);
    EXPECT_STREQ(spell->getName(), "ItemInfernalArmor");
    EXPECT_EQ(effects, std::vector<std::string>{"11 3 0 none"}) << "no cast effect";
    // The count is taken after the armour is on, so the comparisons below see just the blows that
    // follow.
    const int blows = record->blows();
    // The armour went on in the run that counted the first second.
    for (int second = 2; second <= 5; ++second)
        runProcesses();
    EXPECT_EQ(record->blows(), blows) << "5000 ms make exactly 1.0";
    // The sixth second takes the counter past 1.0 and brings one blow. The counter then reads 0.0,
    // so the part above 1.0 is dropped and not carried into the next tick.
    runProcesses();
    ASSERT_EQ(record->blows(), blows + 1);
    EXPECT_EQ(record->lastBlow().amount, 1);
    EXPECT_EQ(record->lastBlow().damageBits, 64u);
    EXPECT_EQ(spell->getDamageMs(), 0.0f);
    (void)npc;

    // Cast instantly it lasts 45 s without paying.
    const int pid = spell->getPid();
    // Six seconds have passed, so four runs of 9 s reach 6 + 36 = 42 s. The next run reaches 51 s,
    // beyond the 45 s limit, and one more lets the process leave the table.
    world.step = 9000;
    for (int i = 0; i < 4; ++i)
        runProcesses();
    EXPECT_NE(getProcess(pid), nullptr) << "42 s";
    runProcesses();
    runProcesses();
    EXPECT_EQ(getProcess(pid), nullptr);
}

TEST_F(InfernalArmorTest, CarryOverTakesTheArmourOffAtOnceAndRestoresItVisible)
{
    SpellInfernalArmor* spell = wearArmour();
    ASSERT_NE(spell, nullptr);
    magic.snapshotLastingSpells();
    runProcesses();
    EXPECT_EQ(wearer.instance, 0u) << "removed at once, no fade";
    EXPECT_EQ(wearer.detaches, 1);
    EXPECT_FALSE(wearer.light);
    ASSERT_EQ(magic.carriedCount(), 1u);
    // No processes run between the restore and the checks, so the restore itself has to attach the
    // armour visible, light it and set fire walking, without starting a fade process.
    magic.restoreCarriedSpells(false);
    ASSERT_EQ(magic.activeSpells().size(), 1u);
    auto* restored = dynamic_cast<SpellInfernalArmor*>(magic.activeSpells().front().getSpell());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->getResult(), 1);
    EXPECT_EQ(restored->getStage(), 3);
    EXPECT_EQ(wearer.alphaOf("HEAD"), 175) << "fully visible";
    EXPECT_EQ(wearer.colour, "255 200 150");
    EXPECT_TRUE(wearer.fireWalking);
    EXPECT_EQ(restored->getFadeProcessPid(), -1);
}

TEST_F(InfernalArmorTest, AnInstantTwinStartsWornAndTheLastToEndTakesTheArmourOff)
{
    // One run of 3000 ms covers the whole fade-in, which is complete by 2750 ms.
    world.step = 3000;
    SpellInfernalArmor* first = wearArmour();
    ASSERT_NE(first, nullptr);
    runProcesses(); // the fade-in is done
    const int attaches = wearer.attaches;
    auto* twin = dynamic_cast<SpellInfernalArmor*>(
        magic.castSpell(avatar, SpellInfernalArmor::SpellNumber, avatar, Spell::InstantCast, -1, 16));
    ASSERT_NE(twin, nullptr);
    // Checked before any run: the twin takes its result and lasting stage from the cast itself,
    // because the armour is already on.
    EXPECT_EQ(twin->getResult(), 1);
    EXPECT_EQ(twin->getStage(), 3);
    runProcesses();
    EXPECT_EQ(wearer.attaches, attaches) << "no armour of its own";

    // The twin ends first: the running armour stays for the first.
    twin->fail();
    runProcesses();
    runProcesses();
    EXPECT_NE(wearer.instance, 0u);
    first->fail();
    // The first spell is now the last one left, so its end starts the fade-out; four runs of 3000
    // ms are ample for it.
    for (int i = 0; i < 4; ++i)
        runProcesses();
    EXPECT_EQ(wearer.instance, 0u);
}

TEST_F(InfernalArmorTest, RecordsRoundTripAndRefuseAnotherVersion)
{
    SpellInfernalArmor* spell = wearArmour();
    ASSERT_NE(spell, nullptr);
    const int fadePid = spell->getFadeProcessPid();
    checkSpellRecord(*spell, [] { return new SpellInfernalArmor; }, 4 + 4 + 4 + 16, [&](const Spell& loaded) {
        EXPECT_EQ(static_cast<const SpellInfernalArmor&>(loaded).getFadeProcessPid(), fadePid);
    });

    auto* fade = dynamic_cast<FadeArmorProcess*>(getProcess(fadePid));
    ASSERT_NE(fade, nullptr);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    ASSERT_EQ(fade->save(file.get()), 1);
    const long size = std::ftell(file.get());
    std::rewind(file.get());
    // Registration is off just while the two blank processes are built. They are owned by their
    // unique_ptrs and are not meant to join the running fade in the process table.
    setProcessRegistrationEnabled(false);
    auto loaded = std::make_unique<FadeArmorProcess>();
    auto refused = std::make_unique<FadeArmorProcess>();
    setProcessRegistrationEnabled(true);
    ASSERT_EQ(loaded->load(file.get()), 1);
    // The read position must equal the saved size, which shows that load consumes exactly what
    // save wrote.
    EXPECT_EQ(std::ftell(file.get()), size);
    EXPECT_EQ(loaded->getProcType(), FadeArmorProcess::ProcType);
    EXPECT_EQ(loaded->getWearer().get(), avatar);
    EXPECT_EQ(loaded->getMode(), FadeArmorProcess::FadeIn);
    // Overwrites the byte 36 from the end with 2, after which load must answer 0. The seek is also
    // what allows a write after reading on the same stream, and the rewind allows reading again.
    std::fseek(file.get(), size - 36, SEEK_SET);
    const std::uint8_t two = 2;
    std::fwrite(&two, 1, 1, file.get());
    std::rewind(file.get());
    EXPECT_EQ(refused->load(file.get()), 0);
}
