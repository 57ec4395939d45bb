/*
 * Runs the sound device from opening to teardown and drives the playing sounds once a frame. The
 * constructor stores settings and publishes the object; init then opens the device, builds the
 * primary buffer, the pool and the listener, and sets on_, which update and the volume calls test
 * first. Each update moves the listener, lets the sound lists do their work, and commits the
 * deferred 3D settings at a fixed frame interval. Shutdown undoes all of this and also cleans up
 * after an init that failed halfway.
 */
#include "audio/SoundManager.h"

#include "audio/SoundConversions.h"
#include "audio/SoundSettings.h"
#include "audio/SoundWorld.h"
#include "core/CrashBox.h"
#include "platform/sound/Buffer.h"
#include "platform/sound/Listener.h"
#include "platform/sound/PropertySet.h"
#include "platform/sound/SoundDevice.h"
#include "platform/win/Time.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

SoundManager* soundManager = nullptr;
// May be null: updateListener then leaves the listener where it is, and dumpSounds prints
// associations at a default position.
SoundWorld* soundWorld = nullptr;

SoundManager::SoundManager(int aSoundCount, int naSoundCount, int enable3D, int falloff2D, int streamDuration,
                           int speakerConfig, int speakerGeometry)
    : speakerConfig_(speakerConfig), speakerGeometry_(speakerGeometry)
{
    configure(aSoundCount, naSoundCount, enable3D, falloff2D, streamDuration);
    soundManager = this;
}

SoundManager::~SoundManager()
{
    shutdown();
    // A manager constructed later has replaced the pointer, and its entry must survive this one's
    // destruction.
    if (soundManager == this)
        soundManager = nullptr;
}

void SoundManager::configure(int aSoundCount, int naSoundCount, int enable3D, int falloff2D, int streamDuration)
{
    aSoundCount_ = std::clamp(aSoundCount, 1, 64);
    naSoundCount_ = std::clamp(naSoundCount, 0, 64);
    enable3D_ = enable3D != 0;
    falloff2D_ = std::max(falloff2D, 11);
    setStreamDuration(streamDuration);
}

void SoundManager::getConfiguration(int* aSoundCount, int* naSoundCount, int* enable3D, int* falloff2D,
                                    int* streamDuration) const
{
    *aSoundCount = aSoundCount_;
    *naSoundCount = naSoundCount_;
    *enable3D = enable3D_ ? 1 : 0;
    *falloff2D = falloff2D_;
    *streamDuration = streamDuration_;
}

void SoundManager::setStreamDuration(int milliseconds)
{
    streamDuration_ = std::clamp(milliseconds, 100, 10000);
    // 500 ms gives 44100 bytes. This value changes at once, while the pool's buffers keep their
    // length until the next createPool.
    streamBytes_ = static_cast<int>(streamDuration_ * 0.001 * 88200);
    soundSettings.streamDuration = streamDuration_;
}

std::uint32_t SoundManager::now() const
{
    // A tickCount hook in the settings replaces the system clock.
    return soundSettings.tickCount ? soundSettings.tickCount() : win::getTickCount();
}

// When the cooperative level is refused, device_ stays set; init clears it by calling shutdown.
bool SoundManager::openDevice(win::HWND window)
{
    const dsound::HRESULT created = soundSettings.loopbackRate > 0
                                        ? dsound::SoundDevice::createLoopback(&device_, soundSettings.loopbackRate)
                                        : dsound::SoundDevice::create(&device_);
    if (dsound::failed(created))
        return false;
    return !dsound::failed(device_->setCooperativeLevel(window, dsound::DSSCL_EXCLUSIVE));
}

bool SoundManager::init(win::HWND window)
{
    // A running system is left untouched. To apply a new configuration, call shutdown first.
    if (on_)
        return false;
    associations_.clear();
    positional_.clear();
    // The space ambience went with the positional sounds; its space starts it again.
    spaceAmbienceHandle_ = 9999;
    spaceAmbienceTemplate_ = 9999;
    speech_.clear();
    keyed_.clear();
    music_.clear();
    resetPool();
    frameCounter_ = 0;
    heardSeconds_ = 0;
    window_ = window;
    // At least 1, because update takes the frame counter modulo this value.
    commitInterval_ = static_cast<std::uint32_t>(std::max(soundSettings.skipFrames, 1));
    if (!openDevice(window)) {
        shutdown();
        return false;
    }
    dsound::BufferDesc primary;
    primary.flags = 0x91;
    // Stereo, 16 bits at 22050 Hz: 4 bytes a frame, so 88200 bytes a second.
    const dsound::WaveFormat format{dsound::WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    // The order matters: the listener is queried from the primary buffer, so that must exist
    // first. The first failure skips the remaining steps, and shutdown releases whatever was made.
    if (dsound::failed(device_->createSoundBuffer(primary, &primary_)) || dsound::failed(primary_->setFormat(format))
        || !createPool() || dsound::failed(primary_->queryListener(&listener_))) {
        shutdown();
        return false;
    }
    dsound::ListenerParameters parameters;
    parameters.rolloffFactor = static_cast<float>(std::atof(soundSettings.rolloff.c_str()));
    // Applied immediately, since no update has run yet to commit deferred settings.
    if (dsound::failed(listener_->setAllParameters(parameters, dsound::DS3D_IMMEDIATE))) {
        shutdown();
        return false;
    }
    // Needs the pool, whose first buffer gives access to the property set. The result is ignored:
    // without reverb support the sound system still starts.
    if (soundSettings.enableAcoustics)
        initAcoustics();
    if (dsound::failed(primary_->play(0, 0, dsound::DSBPLAY_LOOPING))) {
        shutdown();
        return false;
    }
    // Set before setSpeakerConfig, which would otherwise store the pair and answer Off without
    // telling the device.
    on_ = true;
    setSpeakerConfig(speakerConfig_, speakerGeometry_);
    // Clamped before the cast to a byte, where 300 would wrap to 44.
    primary_->setVolume(volumeToDecibels(static_cast<std::uint8_t>(std::clamp(soundSettings.masterVolume, 0, 100))));
    findAmbientCategories();
    findAmbientTemplates();
    loadSilences();
    return true;
}

// Works from any state, including a half-finished init, and answers true each time. Sounds go
// before the pool, and the primary buffer before the device that created it. The listener pointer
// came from the primary buffer, so it is dropped before that buffer is.
bool SoundManager::shutdown()
{
    window_ = nullptr;
    associations_.clear();
    positional_.clear();
    // The space ambience went with the positional sounds; its space starts it again.
    spaceAmbienceHandle_ = 9999;
    spaceAmbienceTemplate_ = 9999;
    speech_.clear();
    keyed_.clear();
    music_.clear();
    resetPool();
    eaxSet_.reset();
    listener_ = nullptr;
    releasePool();
    if (primary_)
        primary_->stop();
    primary_.reset();
    device_.reset();
    on_ = false;
    // Makes the next session send position and orientation even if neither has changed.
    listenerPlaced_ = false;
    return true;
}

bool SoundManager::createPool()
{
    pool_.clear();
    const dsound::WaveFormat format{dsound::WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    dsound::BufferDesc desc;
    desc.flags = 0x300B0u | (soundSettings.useNotify ? dsound::DSBCAPS_CTRLPOSITIONNOTIFY : 0u);
    // Mono 16-bit at 22050 Hz is 44100 bytes a second. The mask keeps whole two-byte samples: 1234
    // ms gives 54419, cut to 54418.
    desc.bufferBytes = static_cast<std::uint32_t>(streamDuration_ * (22050 * 16 * 1 / 8) / 1000) & ~1u;
    desc.format = &format;
    for (int i = 0; i < aSoundCount_; ++i) {
        PoolEntry entry;
        // Buffers made before the failure stay in the pool until init's shutdown releases them.
        if (dsound::failed(device_->createSoundBuffer(desc, &entry.buffer)))
            return false;
        pool_.push_back(std::move(entry));
    }
    return true;
}

void SoundManager::releasePool()
{
    pool_.clear();
}

// Frees every entry without asking who uses it, so callers clear the associations and positional
// sounds first.
void SoundManager::resetPool()
{
    for (PoolEntry& entry : pool_) {
        entry.inUse = false;
        entry.buffer->stop();
        entry.buffer->setCurrentPosition(0);
    }
}

// Does not reserve the buffer: until markBuffer sets it in use, another call returns the same one.
// Null when all are taken, which callers must expect.
dsound::Buffer* SoundManager::getFreeBuffer()
{
    for (PoolEntry& entry : pool_)
        if (!entry.inUse)
            return entry.buffer.get();
    logMessage("Couldn't get a free buffer!");
    return nullptr;
}

void SoundManager::markBuffer(dsound::Buffer* buffer, bool inUse)
{
    for (PoolEntry& entry : pool_) {
        if (entry.buffer.get() != buffer)
            continue;
        entry.inUse = inUse;
        // Freeing also stops and rewinds the buffer, so its next user starts from offset 0.
        // Marking it in use leaves its playback alone.
        if (!inUse) {
            buffer->stop();
            buffer->setCurrentPosition(0);
        }
        return;
    }
    logMessage("Couldn't mark buffer - not in list!");
}

bool SoundManager::initAcoustics()
{
    if (pool_.empty())
        return false;
    std::unique_ptr<dsound::PropertySet> set;
    std::uint32_t support = 0;
    // Reverb is accepted if the property can be both read and written; support for one of the two
    // is not enough. Otherwise eaxSet_ stays null and hasAcoustics answers false.
    if (dsound::failed(pool_.front().buffer->queryPropertySet(&set))
        || dsound::failed(
            set->querySupport(dsound::PropertySetId::ListenerReverb, dsound::LISTENER_REVERB_ALL, &support))
        || (support & (dsound::KSPROPERTY_SUPPORT_GET | dsound::KSPROPERTY_SUPPORT_SET))
               != (dsound::KSPROPERTY_SUPPORT_GET | dsound::KSPROPERTY_SUPPORT_SET))
        return false;
    eaxSet_ = std::move(set);
    return true;
}

int SoundManager::update()
{
    if (!on_)
        return Off;
    // Each whole second the device has played is logged, paused or not: the time a listener heard.
    if (const std::int64_t heard = device_->heardMilliseconds() / 1000; heard > heardSeconds_) {
        heardSeconds_ = heard;
        logMessage("sound: heard %lld s", static_cast<long long>(heard));
    }
    // While paused no list is serviced and nothing is committed, and the caller gets Failed rather
    // than Done.
    if (paused_)
        return Failed;
    // A listener failure ends the frame here, before any sound is serviced.
    if (updateListener() != Done)
        return Failed;
    updateAssociations();
    updatePositionalSounds();
    updateSpeech();
    updateMusic();
    updateKeyedSounds();
    // With an interval of 3, frames 0, 3 and 6 commit. Deferred changes made in between wait and
    // take effect together.
    const bool commitNow = frameCounter_ % commitInterval_ == 0;
    ++frameCounter_;
    if (commitNow && dsound::failed(listener_->commitDeferredSettings()))
        return Failed;
    return Done;
}

int SoundManager::updateListener()
{
    if (!soundSettings.gameMode || !soundWorld)
        return Done;
    Vector3 cameraPosition, viewDirection;
    Quaternion orientation;
    const bool haveCamera = soundWorld->camera(&cameraPosition, &viewDirection, &orientation);
    Vector3 position;
    // Conversations and cutscenes are heard from the camera, normal play from the avatar's head.
    // If the chosen point is unavailable, the listener keeps its last place.
    if (conversationListener_ || cutsceneListener_) {
        if (!haveCamera)
            return Done;
        position = cameraPosition;
    } else if (!soundWorld->avatarHead(&position)) {
        return Done;
    }
    // Moves within one whole unit are ignored: 10.2 to 10.9 sends nothing, 10.9 to 11.0 does. The
    // comparison is with the last position sent, so slow drift still adds up to a move.
    const auto whole = [](const Vector3& v) {
        return Vector3(std::trunc(v.x), std::trunc(v.y), std::trunc(v.z));
    };
    const Vector3 units = whole(position);
    const Vector3 last = whole(listenerPosition_);
    if (!listenerPlaced_ || units.x != last.x || units.y != last.y || units.z != last.z) {
        // Device axes are x, z, y at 64 world units each: world (128, 64, 32) becomes (2, 0.5, 1).
        if (dsound::failed(listener_->setPosition({position.x / 64.0f, position.z / 64.0f, position.y / 64.0f},
                                                  dsound::DS3D_DEFERRED)))
            return Failed;
        listenerPosition_ = position;
        updateSpace();
    }
    // Without a camera listenerPlaced_ is not set here, so a listener not yet placed has its
    // position sent again on each update until an orientation gets through.
    if (!haveCamera || (listenerPlaced_ && orientation == lastOrientation_))
        return Done;
    // The world's up axis turned by the camera. Both vectors are directions, so their axes are
    // swapped but not divided by 64.
    const Vector3 top = Vector3(0.0f, 0.0f, 1.0f).rotated(orientation);
    if (dsound::failed(listener_->setOrientation({viewDirection.x, viewDirection.z, viewDirection.y},
                                                 {top.x, top.z, top.y}, dsound::DS3D_DEFERRED)))
        return Failed;
    lastOrientation_ = orientation;
    listenerPlaced_ = true;
    return Done;
}

void SoundManager::updateKeyedSounds()
{
    for (auto it = keyed_.begin(); it != keyed_.end();) {
        // A finished sound is erased here, after which its key finds nothing. Paused ones are not
        // Stopped, so they stay and are still serviced.
        if ((*it)->buffer->getStatus() == SoundBuffer::Stopped) {
            it = keyed_.erase(it);
        } else {
            (*it)->buffer->service();
            ++it;
        }
    }
}

// Associations, positional sounds and music nodes may be without a buffer and are checked. Speech
// and keyed records are not, so a record must have its buffer before it enters those lists.
void SoundManager::setPaused(bool paused)
{
    paused_ = paused;
    for (auto& association : associations_)
        if (association->buffer)
            association->buffer->setPaused(paused);
    for (auto& sound : positional_)
        if (sound->buffer)
            sound->buffer->setPaused(paused);
    for (auto& record : speech_)
        record->buffer->setPaused(paused);
    for (auto& record : keyed_)
        record->buffer->setPaused(paused);
    for (auto& node : music_)
        if (node->buffer)
            node->buffer->setPaused(paused);
    // The room's echo of the sounds just stopped is paused with them.
    if (device_)
        device_->holdReverb(paused);
}

void SoundManager::stopSounds(bool all, bool musicOnly)
{
    // Takes precedence over all: with both set, only the music is cleared.
    if (musicOnly) {
        music_.clear();
        return;
    }
    associations_.clear();
    positional_.clear();
    // The space ambience went with the positional sounds; its space starts it again.
    spaceAmbienceHandle_ = 9999;
    spaceAmbienceTemplate_ = 9999;
    speech_.clear();
    if (all) {
        keyed_.clear();
        music_.clear();
    }
    // Comes after the lists are cleared, so no association or positional sound is left holding a
    // buffer marked free.
    resetPool();
}

int SoundManager::setSpeakerConfig(int configuration, int geometry)
{
    // Kept even while off, so that init can apply the pair.
    speakerConfig_ = configuration;
    speakerGeometry_ = geometry;
    if (!on_)
        return Off;
    // Stereo carries its geometry in bits 16 to 23: geometry 10 adds 0xA0000. For other
    // configurations the geometry is left out.
    const std::uint32_t value = configuration == static_cast<int>(dsound::DSSPEAKER_STEREO)
                                    ? dsound::DSSPEAKER_STEREO | (static_cast<std::uint32_t>(geometry & 0xFF) << 16)
                                    : static_cast<std::uint32_t>(configuration);
    return dsound::failed(device_->setSpeakerConfig(value)) ? Failed : Done;
}

void SoundManager::getSpeakerConfig(int* configuration, int* geometry) const
{
    // Off: the pair kept for the next init, stereo with its geometry as the device would hold it.
    std::uint32_t value = static_cast<std::uint32_t>(speakerConfig_);
    if (value == dsound::DSSPEAKER_STEREO)
        value |= static_cast<std::uint32_t>(speakerGeometry_ & 0xFF) << 16;
    if (on_)
        device_->getSpeakerConfig(&value);
    *configuration = static_cast<int>(value & 0xFF);
    *geometry = (value & 0xFF) == dsound::DSSPEAKER_STEREO ? static_cast<int>((value >> 16) & 0xFF) : 0;
}

int SoundManager::setMasterVolume(int percent, bool store)
{
    if (!on_)
        return Off;
    if (dsound::failed(primary_->setVolume(volumeToDecibels(static_cast<std::uint8_t>(std::clamp(percent, 0, 100))))))
        return Failed;
    // Reached once the device has accepted the volume, so a refused one is not saved. Without
    // store the change lasts until the next init, which reads soundSettings again.
    if (store) {
        soundSettings.masterVolume = percent;
        if (soundSettings.storeSetting)
            soundSettings.storeSetting("MasterVolume", percent);
    }
    return Done;
}

int SoundManager::getMasterVolume(int* percent) const
{
    if (!on_)
        return Off;
    // Read back from the device rather than from the settings, so it includes changes made without
    // store.
    std::int32_t decibels = 0;
    if (dsound::failed(primary_->getVolume(&decibels)))
        return Failed;
    *percent = decibelsToVolume(decibels);
    return Done;
}

void SoundManager::getStats(SoundStats* out) const
{
    *out = SoundStats{};
    out->aSoundCount = aSoundCount_;
    out->naSoundCount = naSoundCount_;
    out->speechCount = static_cast<int>(speech_.size());
    out->keyedCount = static_cast<int>(keyed_.size());
    out->positionalCount = static_cast<int>(positional_.size());
    out->associationCount = static_cast<int>(associations_.size());
    // Holding a buffer counts as playing here, even when paused; music below must really have the
    // Playing status.
    for (const auto& association : associations_)
        out->associationsPlaying += association->buffer != nullptr;
    for (const auto& sound : positional_)
        out->positionalPlaying += sound->buffer != nullptr;
    for (const auto& node : music_)
        if (node->buffer && node->buffer->getStatus() == SoundBuffer::Playing)
            ++out->musicPlaying;
}

void SoundManager::dumpSounds(const char* path)
{
    // Appends, so repeated dumps collect in one file. If it cannot be opened, nothing is written.
    std::FILE* log = std::fopen(path, "at");
    if (!log)
        return;
    std::fprintf(log, "\n=================== Sound Dump ===================");
    std::fprintf(log, "\nListener position: (%ld,%ld,%ld)", static_cast<long>(listenerPosition_.x),
                 static_cast<long>(listenerPosition_.y), static_cast<long>(listenerPosition_.z));
    for (const auto& a : associations_) {
        SoundTemplateHeader header;
        a->associationTemplate.getHeader(&header);
        SfxCategoryRecord category;
        a->associationTemplate.getCategoryHeader(a->category, &category);
        Vector3 at, facing;
        if (soundWorld)
            soundWorld->itemPosition(a->item, &at, &facing);
        std::fprintf(log,
                     "\nAssoc -- Type: %d, Position: (%.0f,%.0f,%.0f), DistSqr: %f, Playing: %d, Template: %s, Category: "
                     "%s, Specifier: %d",
                     a->type, at.x, at.y, at.z, static_cast<double>(a->distanceSquared), a->buffer ? 1 : 0, header.name,
                     category.name, a->variant);
    }
    for (const auto& sound : positional_)
        std::fprintf(log, "\nNonAssoc -- Position: (%.0f,%.0f,%.0f), DistSqr: %f, Playing: %d, Sample: %d", sound->position.x,
                     sound->position.y, sound->position.z, static_cast<double>(sound->distanceSquared),
                     sound->buffer ? 1 : 0, sound->sample);
    for (const auto& record : speech_) {
        Vector3 at;
        int volume = 0;
        record->buffer->getPosition(&at);
        record->buffer->getVolume(&volume);
        // The buffer reports world units in device axis order, so y and z are swapped back before
        // comparing with the listener.
        const Vector3 world(at.x, at.z, at.y);
        const float dx = world.x - listenerPosition_.x, dy = world.y - listenerPosition_.y,
                    dz = world.z - listenerPosition_.z;
        std::fprintf(log, "\nSpeech -- Position: (%.0f,%.0f,%.0f), DistSqr: %f, Volume: %d, NPC: %d", world.x, world.y,
                     world.z, static_cast<double>(dx * dx + dy * dy + dz * dz), volume, record->npc);
    }
    std::fclose(log);
}
