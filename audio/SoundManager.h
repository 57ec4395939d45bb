#pragma once
// The single sound object of the game: the sound device with its primary buffer, 3D listener and
// pool of pooled buffers; speech lines, keyed sounds and the music stack; the per-frame update,
// pausing, stopping and the music's save record. Operations answer 0 (done), 1 (failed or not
// found) or 2 (the sound system is off); status queries answer 5 (playing), 6 (stopped) or 7
// (paused).

#include "audio/MusicNode.h"
#include "audio/PositionalSound.h"
#include "audio/SoundAssociation.h"
#include "audio/SoundRecord.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <vector>

class ItemHandle;
class SampleSource;
namespace dsound {
class Buffer;
class Listener;
class PropertySet;
class SoundDevice;
}

struct SoundStats {
    int aSoundCount = 0;
    int naSoundCount = 0;
    int associationsPlaying = 0;
    int positionalPlaying = 0;
    int speechCount = 0;
    int keyedCount = 0;
    int musicPlaying = 0;
    int associationCount = 0;
    int positionalCount = 0;
};

class SoundManager {
public:
    enum Result : int { Done = 0, Failed = 1, Off = 2 };
    static constexpr int MaxSavedMusicNodes = 256;
    // Bytes of one music node in the save record.
    static constexpr std::size_t MusicNodeRecordSize = 30;

    SoundManager(int aSoundCount, int naSoundCount, int enable3D, int falloff2D, int streamDuration,
                 int speakerConfig, int speakerGeometry);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Counts and durations are clamped: ASoundCount 1..64, NASoundCount 0..64, Falloff2D above 10,
    // StreamDuration 100..10000 ms. Takes effect at the next init.
    void configure(int aSoundCount, int naSoundCount, int enable3D, int falloff2D, int streamDuration);
    void getConfiguration(int* aSoundCount, int* naSoundCount, int* enable3D, int* falloff2D, int* streamDuration) const;
    void setStreamDuration(int milliseconds);
    int getStreamBytes() const { return streamBytes_; }
    // Opens the device for the window; false when already on or when the device cannot be used.
    bool init(win::HWND window);
    bool shutdown();
    // The device and its cooperative level only.
    bool openDevice(win::HWND window);

    int update();
    void setPaused(bool paused);
    // With musicOnly only the music stops; otherwise speech stops and, with all, keyed sounds and
    // music too.
    void stopSounds(bool all, bool musicOnly);
    void setConversationListener(bool on) { conversationListener_ = on; }
    void setCutsceneListener(bool on) { cutsceneListener_ = on; }
    int setSpeakerConfig(int configuration, int geometry);
    void getSpeakerConfig(int* configuration, int* geometry) const;
    int setMasterVolume(int percent, bool store);
    int getMasterVolume(int* percent) const;
    bool hasAcoustics() const { return eaxSet_ != nullptr; }
    // The acoustic environment from bits 2 to 8 of a map's sound word, shifted down (0 to 127).
    void setAcousticEnvironment(unsigned environment) { mapEnvironment_ = static_cast<int>(environment); }
    unsigned acousticEnvironment() const { return static_cast<unsigned>(mapEnvironment_); }

    // The music list as the save record: version 2, the node count, 30 bytes a node. false when
    // the stream failed.
    bool save(std::FILE* stream);
    // 0 for a record of a later version, a node count beyond MaxSavedMusicNodes or a stream that
    // ends early; else 1.
    int load(std::FILE* stream);
    void dumpSounds(const char* path = "barf.log");
    void getStats(SoundStats* out) const;

    // Speech: at most one line a speaker, at the speaker's head.
    int playSpeech(const ItemHandle& speaker, int entry, bool is3D, int volume);
    int stopSpeech(const ItemHandle& speaker);
    int getSpeechStatus(const ItemHandle& speaker);
    int pauseSpeech(const ItemHandle& speaker, bool pause);
    int setSpeechVolume(const ItemHandle& speaker, int percent);
    int setSpeechPitch(const ItemHandle& speaker, int pitch);
    int setSpeechVolumeAll(int percent, bool store);
    int getSpeechVolumeSetting(int* percent) const;

    // Keyed sounds: a key of 0 is issued anew and written back.
    int playSample(int sample, bool loop, std::int32_t* key, int volume);
    int playTemplate(int templateId, int category, bool loop, std::int32_t* key);
    int stopSample(std::int32_t key);
    int pauseSample(std::int32_t key, bool pause);
    int setSampleVolume(std::int32_t key, int percent);
    int setSamplePitch(std::int32_t key, int pitch);
    int getSampleStatus(std::int32_t key);
    const std::list<std::unique_ptr<SoundRecord>>& keyedSounds() const { return keyed_; }

    // The music stack: the smallest priority number is heard.
    int pushMusic(std::int32_t id, std::int32_t priority, std::int32_t entry, std::uint32_t fade);
    int popMusic(std::int32_t id, std::uint32_t fade);
    int setMusicScale(int percent);
    int setMusicVolume(int percent, bool store);
    int getMusicVolumeSetting(int* percent) const;
    int pauseMusic(bool pause);
    int getMusicStatus();
    std::unique_ptr<MusicNode> createMusicNode(std::int32_t id, std::int32_t priority, std::int32_t entry,
                                               std::uint32_t fade);
    std::unique_ptr<MusicNode> makeQueuedMusicNode(std::int32_t id, std::int32_t priority, std::int32_t entry);
    const std::list<std::unique_ptr<MusicNode>>& musicNodes() const { return music_; }

    // Item sounds through the items' sound associations.
    int playItemSound(const ItemHandle& item, int category, bool loop);
    int playItemTemplateSound(const ItemHandle& item, int templateId, int category, bool loop);
    int stopItemSound(const ItemHandle& item);
    int pauseItemSound(const ItemHandle& item, bool pause);
    int setItemSoundVolume(const ItemHandle& item, int percent);
    int setItemSoundPitch(const ItemHandle& item, int pitch);
    int setItemSoundFlag(const ItemHandle& item, int flag);
    int getItemSoundStatus(const ItemHandle& item);
    int addItemAssociation(const ItemHandle& item, bool ownTemplateRequired);
    int removeItemSounds(const ItemHandle& item);
    void rebuildNpcAssociations();
    const std::list<std::unique_ptr<SoundAssociation>>& associations() const { return associations_; }

    // Positional sounds: handles are issued from the counter keyed sounds share.
    int addPositionalSound(int sample, const Vector3& position, std::int32_t* handle, bool followsListener,
                           int minimum, int maximum, int volume);
    int addPositionalTemplate(int templateId, int category, const Vector3& position, std::int32_t* handle,
                              bool followsListener, int minimum, int maximum, int volume);
    int removePositionalSound(std::int32_t handle);
    int setPositionalVolume(std::int32_t handle, int percent);
    int setPositionalPitch(std::int32_t handle, int pitch);
    int getPositionalStatus(std::int32_t handle);
    const std::list<std::unique_ptr<PositionalSound>>& positionalSounds() const { return positional_; }

    // Ambient sets and the acoustic environment.
    enum AmbientKind : int { Ocean = 0, River, Swamp, Lava, Wind };
    int playAmbient(int kind, const Vector3& position, std::int32_t* handle, bool followsListener, int minimum,
                    int maximum, int volume);
    void resetAcoustics();
    int applyEnvironment(int environment);
    int setReverb(const std::uint8_t* properties16);
    int getSilenceDuration(int sample) const;
    int currentSpace() const { return currentSpace_; }
    int currentEnvironment() const { return currentEnvironment_; }
    std::int32_t spaceAmbienceHandle() const { return spaceAmbienceHandle_; }

    bool isInitialised() const { return on_; }
    bool isPaused() const { return paused_; }
    dsound::SoundDevice* device() const { return device_.get(); }
    const Vector3& listenerPosition() const { return listenerPosition_; }

    // The pool of pooled buffers for item sounds.
    dsound::Buffer* getFreeBuffer();
    void markBuffer(dsound::Buffer* buffer, bool inUse);
    void resetPool();

private:
    struct PoolEntry {
        std::unique_ptr<dsound::Buffer> buffer;
        bool inUse = false;
    };

    bool createPool();
    void releasePool();
    bool initAcoustics();
    int updateListener();
    void updateSpace();
    int updatePositionalSounds();
    int updateAssociations();
    void purgeAssociations();
    void sortAssociations();
    void assignAssociationBuffers();
    void runAssociation(SoundAssociation& association);
    SoundAssociation* findAssociation(const ItemHandle& item, int n);
    SoundAssociation* findOrMakeAssociation(const ItemHandle& item, bool ownTemplateRequired, int* result);
    int startAssociationSound(SoundAssociation& association, const SoundTemplate& sound, const SoundVariant& variant);
    void releaseAssociationBuffer(SoundAssociation& association);
    void removeAssociation(const SoundAssociation* association);
    void followItem(SoundBuffer& buffer, const ItemHandle& item, bool headHeight);
    void updateFlatAssociation(SoundAssociation& association);
    float itemDistanceSquared(const ItemHandle& item);
    std::uint8_t randomPitch(const SoundVariant& variant) const;
    PositionalSound* findPositional(std::int32_t handle, int n);
    void findAmbientCategories();
    bool findAmbientTemplates();
    void loadSilences();
    void updateSpeech();
    void updateKeyedSounds();
    int updateMusic();
    void restartLoopMusic();
    void fadeOthersOut(const MusicNode* except, std::uint32_t now, std::uint32_t fade);
    SoundRecord* findSpeech(int npc);
    SoundRecord* findKeyed(std::int32_t key);
    std::uint32_t now() const;
    int speakerNpc(const ItemHandle& speaker) const;
    std::unique_ptr<SoundBuffer> makeBuffer(std::unique_ptr<SampleSource> source, bool is3D, const Vector3& position,
                                            const SoundCone& cone, int volume);

    bool on_ = false;
    bool paused_ = false;
    // Whole seconds the device had played at the last update that logged them.
    std::int64_t heardSeconds_ = 0;
    bool listenerPlaced_ = false;
    bool enable3D_ = true;
    bool conversationListener_ = false;
    bool cutsceneListener_ = false;
    int falloff2D_ = 300;
    Quaternion lastOrientation_;
    Vector3 listenerPosition_;
    win::HWND window_ = nullptr;
    int currentSpace_ = -2;
    int currentEnvironment_ = -1;
    int spaceAmbienceTemplate_ = 9999;
    int spaceAmbienceHandle_ = 9999;
    int mapEnvironment_ = 0;

    std::unique_ptr<dsound::SoundDevice> device_;
    std::unique_ptr<dsound::Buffer> primary_;
    std::unique_ptr<dsound::PropertySet> eaxSet_;
    dsound::Listener* listener_ = nullptr;
    std::vector<PoolEntry> pool_;
    std::int32_t nextHandle_ = 0;
    std::list<std::unique_ptr<SoundAssociation>> associations_;
    std::list<std::unique_ptr<PositionalSound>> positional_;
    std::list<std::unique_ptr<SoundRecord>> speech_;
    std::list<std::unique_ptr<MusicNode>> music_;
    std::list<std::unique_ptr<SoundRecord>> keyed_;
    // Ambient categories (Idle, Environmental - High, - Medium, - Low) and templates (Ocean, River,
    // Swamp, Lava, Wind, Default); -1 when the name is missing.
    int categories_[4] = {-1, -1, -1, -1};
    int templates_[6] = {-1, -1, -1, -1, -1, -1};
    struct Silence {
        int sample;
        int duration;  // ms
    };
    std::vector<Silence> silences_;
    int aSoundCount_ = 5;
    int naSoundCount_ = 5;
    int speakerConfig_ = 4;
    int speakerGeometry_ = 10;
    int streamDuration_ = 1000;
    int streamBytes_ = 88200;
    std::uint32_t previousAssociationPass_ = 0;
    std::uint32_t frameCounter_ = 0;
    std::uint32_t commitInterval_ = 1;
};

// Published by the constructor; null while no sound manager exists.
extern SoundManager* soundManager;
