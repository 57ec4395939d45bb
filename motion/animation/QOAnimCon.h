#pragma once
// The process that animates one model: clips on two body channels (upper and lower), each with a
// primary play state and a transition that blends toward a new clip, an idle clip the channels
// fall back to, markers fired into game callbacks, and bone controllers (joint limits) on top.

#include "core/DList.h"
#include "core/Vector3.h"
#include "motion/animation/AnimPlayState.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/AnimationAttributes.h"
#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class AnimatedModel;
class AnimationClip;
class Item;
class JointLimit;
class MonoScreen;

class QOAnimCon : public ItemProcess {
public:
    static constexpr std::int32_t ProcType = 98;
    static constexpr std::uint32_t RunMask = 63;

    enum Slot : int { Idle = 0, PrimaryUpper = 1, PrimaryLower = 2, TransitionUpper = 3, TransitionLower = 4 };

    // Milliseconds of the system tick count; replaceable for tests, null restores the platform's.
    using TickSource = std::uint32_t (*)();
    static void setTickSource(TickSource source);
    static bool hasTickSource();
    // The model of an item in the fast area, for binding after a load; null: none.
    using ModelSource = AnimatedModel* (*)(Item* item);
    static void setModelSource(ModelSource source);
    static bool hasModelSource();
    // On while the avatar carry-over file is written or read: the record leaves out the model item.
    static void setCarryOver(bool on);

    QOAnimCon();
    ~QOAnimCon() override;

    void run() override;
    void resume() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;
    void postLoad() override;
    // postLoad of every controller in the process table.
    static void postLoadAll();
    // Once a load has read every block: each bound model takes the pose of its controller's
    // restored clips and joint limits, the pose it had when the game was saved, before any frame
    // moves them on.
    static void poseAllAfterLoad();

    // Binds the model (deleting the previous one when deleteOld); null bone sets take the defaults.
    void attachModel(AnimatedModel* model, bool deleteOld = false, const BoneSet* upper = nullptr,
                     const BoneSet* lower = nullptr);
    AnimatedModel* getModel() const { return model_; }
    // Every controller bound to the model lets go of it; called before the model is deleted.
    static void forgetModel(const AnimatedModel* model);
    // The item whose model the controller animates (kept in its record); null for none.
    Item* getModelItem() const { return modelItem_.get(); }

    bool playAnimation(const AnimRequest& request);
    bool transitionToAnimation(const AnimRequest& request);
    bool stopAnimation(std::int32_t animationId, std::int32_t blendMs);
    bool setIdleAnimation(std::int32_t animationId);
    std::int32_t getIdleAnimation() const;
    void clearIdleAnimation();
    void unlock(std::uint32_t bits);
    void changeFlags(std::int32_t animationId, std::uint32_t clear, std::uint32_t set);
    void clearCallbacks(std::int32_t animationId, const std::int32_t indexes[4]);
    void clearCallbackIndex(std::int32_t index);

    std::int32_t getMarkerTime(std::int32_t animationId, std::int32_t markerId);
    std::int32_t getFrameCount(std::int32_t animationId);
    // The root bone's translation at time (-1: the clip's end at 30 frames per second), scaled,
    // less the model's root translation, with the axes the animation does not drive set to 0.
    bool getRootOffset(std::int32_t animationId, Vector3& offset, std::int32_t time);

    void setApplyTransforms();
    void clearApplyTransforms();
    bool appliesTransforms() const { return applyTransforms_ != 0; }
    // Writes the chain's current pose into the model once, whether or not transforms are applied:
    // a body out of view is not posed each frame, yet a query of its nodes (a strike's sphere)
    // must see where its limbs are now. Within a marker's callback the marker's clip is posed at
    // the marker's time.
    void poseNow();
    // True while a marker's callback runs.
    bool firingMarker() const { return firing_.clip != nullptr; }
    void setIncludeBones(const std::int32_t* ids, int count);
    void setExcludeBones(const std::int32_t* ids, int count);
    void setInstanceFilter(std::int32_t instance) { instanceFilter_ = instance; }
    void setMarkers(bool on) { markerSwitch_ = on ? 1 : 0; }
    void setDropFinished(bool on) { dropFinished_ = on ? 1 : 0; }
    void setAnimationScale(const Vector3& scale);
    void linkSlave(QOAnimCon* other);
    bool unlinkSlave();
    int getMasterPid() const { return masterPid_; }
    int getSlavePid() const { return slavePid_; }

    // Links the joint limit when the model has its bone (the controller then owns it); otherwise
    // it is deleted and the answer is false.
    bool addBoneController(std::unique_ptr<JointLimit> limit);
    JointLimit* findBoneController(std::int32_t bone) const;
    // Unlinks the first of the bone without deleting it: the caller owns it again.
    JointLimit* removeBoneController(std::int32_t bone);
    int boneControllerCount() const { return boneControllers_.count(); }

    // One frame of dt ms; run passes at least 1. A longer frame than MaxStepMs moves time, markers,
    // ends and blends on in steps of at most MaxStepMs, each cut where a blend completes, then poses
    // the model once.
    void update(std::int32_t dt);
    static constexpr std::int32_t MaxStepMs = 100;
    void updateBoneControllers(std::int32_t dt);

    // The debug panel: the controller shown is the first bound to a model of the panel's item type
    // (the setting MoveSysMonoType, copied at each construction); its 24 lines go to the monochrome
    // page while the panel is open.
    static void setMonoType(std::int32_t type) { monoType_ = type; }
    static QOAnimCon* debugController() { return debugController_; }
    static void openDebugPanel();
    static void closeDebugPanel();
    static bool debugPanelOpen();
    // The page the open panel is drawn on.
    static const MonoScreen& debugPage();
    std::vector<std::string> debugPanel() const;

    // Tool and debugging operations.
    bool setIdleFromRequest(const AnimRequest& request);
    void stopPlayState(Slot slot) { dropState(slot); }
    bool isUpperBone(std::int32_t bone) const { return upperSet_.contains(bone); }
    bool isLowerBone(std::int32_t bone) const { return lowerSet_.contains(bone); }
    bool isIncludedBone(std::int32_t bone) const;
    bool isExcludedBone(std::int32_t bone) const;
    void setReverse(std::int32_t animationId, bool reverse);
    // Both primary states to frame x 33.3333 ms, then an update of 0 ms.
    void jumpToFrame(std::int32_t frame);
    // An update of 34 ms; answers the frame then shown by the lower body.
    std::int32_t stepFrame();
    // The update with the tick delta since the last run, at once.
    void updateNow();
    AnimPlayState* findPlayState(std::int32_t animationId);
    AnimationClip* findClip(std::int32_t animationId) const { return holdingClip(animationId, nullptr); }
    // Locks the primary and transition states playing the clip on the channels of lockFlags, as
    // the request that started it with those flags did: for its owner once a load brought the clip
    // back, since the record keeps no locks. False when no channel plays it.
    bool relockClip(std::int32_t animationId, std::uint32_t lockFlags);
    // The channel's transition becomes its primary state at once.
    void completeTransition(int channel);

    const AnimPlayState& state(Slot slot) const { return states_[slot]; }
    std::int32_t getCurrentAnimation() const { return currentAnimation_; }
    const Vector3& getRootMotion() const { return rootMotion_; }
    bool isLocked() const { return destroying_ || inCallback_; }

private:
    static std::uint32_t tick();
    AnimationClip* holdingClip(std::int32_t id, std::int32_t* heldTime) const;
    AnimationClip* acquireClip(std::int32_t id);
    void releaseState(int slot);
    void dropState(int slot);
    std::int32_t startTimeFor(const AnimRequest& request, AnimationClip* clip) const;
    bool applyRequest(int slot, const AnimRequest& request, bool lockedChannel, bool transition);
    bool playChannel(int channel, const AnimRequest& request);
    bool transitionChannel(int channel, const AnimRequest& request);
    void stopChannel(int channel, std::int32_t animationId, std::int32_t blendMs, bool& result);
    void endChannel(int channel, bool& drop);
    // Time, markers, ended clips and blends of one step of dt ms, without the pose.
    void step(std::int32_t dt);
    // dt, or the ms (at least 1) after which the first running blend completes when that is sooner.
    std::int32_t untilBlendCompletes(std::int32_t dt) const;
    AnimationClip* queryClip(std::int32_t id, bool& acquired);
    AnimPlayState::MarkerContext markerContext(int slot);
    void applyPose();
    bool samplePose(AnimPlayState& state, int node, bool root, bool pivot, Quaternion& rotation,
                    Vector3& translation);
    void deriveRootTranslation();
    // The pivot bone of the bound model (its PELVIS, else its HIPS), -2 without one.
    void findRootBone();
    QOAnimCon* master() const;
    QOAnimCon* slave() const;

    Vector3 rootMotion_;
    std::uint8_t markerSwitch_ = 1;
    std::uint8_t dropFinished_ = 1;
    std::int32_t masterPid_ = -1;
    std::int32_t slavePid_ = -1;
    BoneSet upperSet_;
    BoneSet lowerSet_;
    std::uint32_t previousTick_ = 0;
    bool hadTick_ = false;
    AnimatedModel* model_ = nullptr;
    ItemHandle modelItem_;
    Vector3 modelRootTranslation_;
    std::uint8_t applyTransforms_ = 0;
    std::uint8_t destroying_ = 0;
    std::uint8_t inCallback_ = 0;
    AnimPlayState::FiringMarker firing_;
    std::int32_t currentAnimation_ = -1;
    Vector3 rootTranslationAnim_;
    Vector3 animationScale_{1.0f, 1.0f, 1.0f};
    std::uint8_t scaleSwitch_ = 0;
    std::int32_t instanceFilter_ = 0;
    std::vector<std::int32_t> include_;
    bool hasInclude_ = false;
    std::vector<std::int32_t> exclude_;
    DList boneControllers_;
    std::int32_t rootBone_ = -2;
    std::int32_t debugFrame_ = 0;
    std::int32_t panelType_ = 0;
    void drawDebugPanel() const;
    static inline std::int32_t monoType_ = 0;
    static inline QOAnimCon* debugController_ = nullptr;
    AnimPlayState states_[5];
};
