/*
 * Puts a second model's nodes onto a wearer and returns an instance number, which the caller keeps
 * and passes to each later call that reads, fades or removes those nodes. The static functions
 * decide which object serves those calls. The built-in one looks the wearer's model up afresh, so
 * node calls on an item that is no longer live do nothing or report 0 or -1. After changing node
 * alphas, callers must call refreshAlpha.
 */
#include "magic/spells/ArmourWearer.h"

#include "core/RegistryManager.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/LightManager.h"
#include "usecode/ItemLights.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <memory>

// FadeArmorProcess multiplies each start by 2500 ms and fades a bone for 500 ms: the hands, at
// 0.9, start at 2250 ms and finish at 2750 ms.
const std::array<ArmourWearer::Bone, 19> ArmourWearer::bones = {{
    {"LEFT_FOOT", 0.0f},     {"RIGHT_FOOT", 0.0f},     {"LEFT_SHIN", 0.1f},     {"RIGHT_SHIN", 0.1f},
    {"LEFT_THIGH", 0.2f},    {"RIGHT_THIGH", 0.2f},    {"PELVIS", 0.3f},        {"WAIST", 0.4f},
    {"TORSO", 0.5f},         {"NECK", 0.6f},           {"LEFT_SHOULDER", 0.6f}, {"RIGHT_SHOULDER", 0.6f},
    {"HEAD", 0.7f},          {"LEFT_BICEP", 0.7f},     {"RIGHT_BICEP", 0.7f},   {"LEFT_FOREARM", 0.8f},
    {"RIGHT_FOREARM", 0.8f}, {"LEFT_HAND", 0.9f},      {"RIGHT_HAND", 0.9f},
}};

namespace {

ArmourWearer::FireWalking fireWalkingHook = nullptr;

Element* modelOf(Item* wearer)
{
    UsecodeWorld* world = usecodeWorld();
    return world && Item::isLive(wearer) ? world->element(wearer) : nullptr;
}

// The wearer's model and its armour nodes; the lights ride on the item through ItemLights.
class ModelArmourWearer : public ArmourWearer {
public:
    std::uint32_t attach(Item* wearer, bool visible) override
    {
        Element* model = modelOf(wearer);
        if (!model)
            return 0;
        // The loaded model is only a carrier: its nodes are detached below before this pointer
        // frees the rest on return.
        std::unique_ptr<Element> armour(getAppearanceElement(ArmourAppearance));
        if (!armour || !armour->root())
            return 0;
        ElementInstance* root = armour->detachNode(armour->root(), true);
        // The alphas are set before grafting, while the search can meet only armour nodes. Bones
        // the armour lacks are skipped.
        for (const Bone& bone : bones)
            if (ElementInstance* node = ElementInstance::findInChain(root, boneNumber(bone.name), 0))
                node->setAlpha(visible ? FullAlpha : 0, -1);
        const std::uint32_t instance = model->graftSubtree(root);
        // Both 0 and -2 as an unsigned number mean the graft failed; the nodes then still belong
        // to this function and must be deleted here.
        if (instance == 0 || instance == static_cast<std::uint32_t>(-2)) {
            delete root;
            return 0;
        }
        model->setAlpha(model->getAlpha());
        return instance;
    }
    void detach(Item* wearer, std::uint32_t instance) override
    {
        if (Element* model = modelOf(wearer); model && instance != 0) {
            // The detached roots are chained through their siblings, each owning the next.
            delete model->detachInstance(instance);
            model->setAlpha(model->getAlpha());
        }
    }
    int boneAlpha(Item* wearer, std::uint32_t instance, int bone) override
    {
        // The -1 keeps a missing bone apart from one at alpha 0; FadeArmorProcess skips negative
        // values, so a missing bone cannot hold up its fade.
        ElementInstance* node = find(wearer, instance, bone);
        return node ? node->getAlpha() : -1;
    }
    void setBoneAlpha(Item* wearer, std::uint32_t instance, int bone, int alpha) override
    {
        if (ElementInstance* node = find(wearer, instance, bone))
            node->setAlpha(alpha, -1);
    }
    void refreshAlpha(Item* wearer) override
    {
        if (Element* model = modelOf(wearer))
            model->setAlpha(model->getAlpha());
    }
    void addLight(Item* wearer, bool lit) override
    {
        // An unlit armour still gets a light, a black one, so that setLightColour has something to
        // brighten later.
        LightSource::Params params;
        params.red = lit ? LitRed : 0;
        params.green = lit ? LitGreen : 0;
        params.blue = lit ? LitBlue : 0;
        params.falloff = 10.0f;
        params.radius = 500.0f;
        ItemLights::attach(wearer, params, Vector3(0, 0, 350));
    }
    void setLightColour(Item* wearer, int r, int g, int b) override
    {
        if (LightSource* light = ItemLights::find(wearer)) {
            light->setColour(r, g, b);
            if (lightManager)
                lightManager->invalidateAroundLight(light, false, 0);
        }
    }
    void removeLight(Item* wearer) override { ItemLights::remove(wearer); }
    void setFireWalking(Item* wearer, bool on) override
    {
        if (fireWalkingHook && Item::isLive(wearer))
            fireWalkingHook(wearer, on);
    }

private:
    static ElementInstance* find(Item* wearer, std::uint32_t instance, int bone)
    {
        Element* model = modelOf(wearer);
        return model && instance != 0 ? model->findNode(bone, nullptr, instance) : nullptr;
    }
};

ModelArmourWearer modelWearer;
// Never null, since install turns null into the built-in wearer; get relies on that.
ArmourWearer* installed = &modelWearer;

} // namespace

int ArmourWearer::boneNumber(RegistryName name)
{
    return registryManager ? registryManager->getNumber(name) : 0;
}

ArmourWearer& ArmourWearer::get()
{
    return *installed;
}

void ArmourWearer::install(ArmourWearer* wearer)
{
    installed = wearer ? wearer : &modelWearer;
}

void ArmourWearer::setFireWalkingHook(FireWalking hook)
{
    fireWalkingHook = hook;
}

bool ArmourWearer::hasFireWalkingHook() { return fireWalkingHook != nullptr; }
