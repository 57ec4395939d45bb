// Speech lines and keyed sounds of the sound manager.

#include "audio/SoundManager.h"

#include "audio/SoundConversions.h"
#include "audio/SoundSettings.h"
#include "audio/SoundWorld.h"
#include "audio/archives/SampleSource.h"
#include "audio/archives/SoundDatabase.h"
#include "audio/archives/SfxTemplateFile.h"
#include "audio/archives/SoundTemplate.h"
#include "audio/archives/SpeechFile.h"
#include "core/CrashBox.h"
#include "world/ItemHandle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int NpcCount = 512;
// The direction a new buffer's cone starts with; updateSpeech turns it to the speaker's facing for
// 3D lines.
const Vector3 coneForward(0.0f, 0.0f, 1.0f);

} // namespace

std::unique_ptr<SoundBuffer> SoundManager::makeBuffer(std::unique_ptr<SampleSource> source, bool is3D,
                                                      const Vector3& position, const SoundCone& cone, int volume)
{
    // A buffer that could not be set up is dropped: the caller answers failure.
    auto buffer = std::make_unique<SoundBuffer>(device_.get(), listener_);
    if (buffer->create(nullptr, std::move(source), is3D, position, coneForward, Vector3(), cone, volume, 22050)
        != SoundBuffer::Done)
        return nullptr;
    return buffer;
}

// Gives the item type if it is an NPC number, 0 to 511, else -1, also when no world is installed.
// A result of 0 or more therefore proves that soundWorld is set.
int SoundManager::speakerNpc(const ItemHandle& speaker) const
{
    if (!soundWorld)
        return -1;
    const int type = soundWorld->itemType(speaker);
    return type >= 0 && type < NpcCount ? type : -1;
}

// A speaker number of -1 finds nothing, because playSpeech refuses it before a record is made. The
// callers can pass speakerNpc's result on unchecked and answer Failed.
SoundRecord* SoundManager::findSpeech(int npc)
{
    for (auto& record : speech_)
        if (record->npc == npc)
            return record.get();
    return nullptr;
}

SoundRecord* SoundManager::findKeyed(std::int32_t key)
{
    // Newest first: a reused key names the new sound, while the one it stopped waits for the
    // next update to go.
    for (auto record = keyed_.rbegin(); record != keyed_.rend(); ++record)
        if ((*record)->key == key)
            return record->get();
    return nullptr;
}

// Starts a line for an NPC, replacing the one it was speaking, so there is at most one record per
// NPC. A speaker that is not an NPC is ignored and counts as done.
int SoundManager::playSpeech(const ItemHandle& speaker, int entry, bool is3D, int volume)
{
    if (!on_)
        return Off;
    const int npc = speakerNpc(speaker);
    if (npc < 0)
        return Done;
    std::unique_ptr<SampleSource> source;
    if (!speechFile || speechFile->getSource(entry, &source) != 0)
        return Failed;
    if (!enable3D_)
        is3D = false;
    soundWorld->markItemHasSounds(speaker);
    Vector3 head, facing;
    soundWorld->itemHead(speaker, &head, &facing);
    // World z is height, while the sound axes keep height in y, so the two are swapped. Fractions
    // are cut: a head at (10.7, 20.2, 5.9) sounds at (10, 5, 20).
    const Vector3 position(std::trunc(head.x), std::trunc(head.z), std::trunc(head.y));
    // The caller's volume is taken as a percentage of the setting: 75 with a setting of 50 gives
    // 37.5, cut to 37.
    const int level = static_cast<int>(soundSettings.speechVolume * 0.01 * volume);
    // Done once the new source has been found, so a missing entry leaves the old line playing.
    speech_.remove_if([npc](const std::unique_ptr<SoundRecord>& r) { return r->npc == npc; });
    SoundCone cone = defaultCone;
    const float minDist = static_cast<float>(std::atof(soundSettings.minDist.c_str()));
    // The setting can raise the minimum distance but not lower it. The maximum is lifted with it
    // so that it does not fall below the minimum.
    if (minDist > cone.minDistance) {
        cone.minDistance = minDist;
        cone.maxDistance = std::max(cone.maxDistance, minDist);
    }
    auto record = std::make_unique<SoundRecord>();
    record->speech = true;
    record->buffer = makeBuffer(std::move(source), is3D, position, cone, level);
    if (!record->buffer)
        return Failed;
    record->npc = npc;
    record->speaker = speaker;
    record->buffer->play(false);
    speech_.push_back(std::move(record));
    logMessage("voice: %d by NPC %d\n", entry, npc);
    return Done;
}

// Removes the lines that have stopped and keeps the 3D ones at their speaker's head. When the
// speaker's item is gone, the line plays on from its last position.
void SoundManager::updateSpeech()
{
    for (auto it = speech_.begin(); it != speech_.end();) {
        SoundRecord& record = **it;
        if (record.buffer->getStatus() == SoundBuffer::Stopped) {
            it = speech_.erase(it);
            continue;
        }
        Vector3 head, facing;
        if (record.buffer->is3D() && soundWorld && soundWorld->itemHead(record.speaker, &head, &facing)) {
            record.buffer->setPosition(std::trunc(head.x), std::trunc(head.z), std::trunc(head.y), false, false, 1);
            // The same axis swap as for the position, but uncut, since a direction lives in its
            // fractions.
            record.buffer->setConeOrientation(Vector3(facing.x, facing.z, facing.y), 1);
        }
        record.buffer->service();
        ++it;
    }
}

// The record stays in the list after the stop, until updateSpeech sees the buffer stopped and
// erases it.
int SoundManager::stopSpeech(const ItemHandle& speaker)
{
    SoundRecord* record = findSpeech(speakerNpc(speaker));
    return record ? record->buffer->stop() : Failed;
}

int SoundManager::getSpeechStatus(const ItemHandle& speaker)
{
    SoundRecord* record = findSpeech(speakerNpc(speaker));
    return record ? record->buffer->getStatus() : Failed;
}

int SoundManager::pauseSpeech(const ItemHandle& speaker, bool pause)
{
    SoundRecord* record = findSpeech(speakerNpc(speaker));
    return record ? record->buffer->setPaused(pause) : Failed;
}

// The percentage goes to the buffer as it is; unlike in playSpeech, the speech setting is not
// multiplied in.
int SoundManager::setSpeechVolume(const ItemHandle& speaker, int percent)
{
    if (!on_)
        return Off;
    SoundRecord* record = findSpeech(speakerNpc(speaker));
    return record ? record->buffer->setVolume(percent) : Failed;
}

int SoundManager::setSpeechPitch(const ItemHandle& speaker, int pitch)
{
    if (!on_)
        return Off;
    SoundRecord* record = findSpeech(speakerNpc(speaker));
    // Clamped before the cast, so a pitch of 300 becomes 255 instead of wrapping to 44.
    return record ? record->buffer->setFrequency(pitchToFrequency(static_cast<std::uint8_t>(std::clamp(pitch, 0, 255))))
                  : Failed;
}

// Gives all lines the same volume, replacing any level they were started with. With store it also
// becomes the setting that playSpeech multiplies into later lines.
int SoundManager::setSpeechVolumeAll(int percent, bool store)
{
    if (!on_)
        return Off;
    for (auto& record : speech_)
        record->buffer->setVolume(percent);
    if (store) {
        soundSettings.speechVolume = percent;
        if (soundSettings.storeSetting)
            soundSettings.storeSetting("SpeechVolume", percent);
    }
    return Done;
}

// Reads the stored value, which can differ from the one in memory after a change made without a
// store function; 0 without a reader.
int SoundManager::getSpeechVolumeSetting(int* percent) const
{
    if (!on_)
        return Off;
    *percent = soundSettings.readStoredSetting ? soundSettings.readStoredSetting("SpeechVolume") : 0;
    return Done;
}

// A key of 0 asks for a new one, handed back through the pointer. Any other key is reused, and the
// sound playing under it is stopped first. Both happen before the sample is looked up, so they
// hold even when the call then fails.
int SoundManager::playSample(int sample, bool loop, std::int32_t* key, int volume)
{
    if (!on_)
        return Off;
    if (*key != 0) {
        if (SoundRecord* old = findKeyed(*key))
            old->buffer->stop();
    } else {
        *key = ++nextHandle_;
    }
    std::unique_ptr<SampleSource> source;
    if (!sfxSampleCache || sfxSampleCache->getSource(sample, &source) != 0)
        return Failed;
    auto record = std::make_unique<SoundRecord>();
    record->buffer = makeBuffer(std::move(source), false, Vector3(), defaultCone, 100);
    if (!record->buffer)
        return Failed;
    record->buffer->setVolume(volume);
    record->key = *key;
    record->buffer->play(loop);
    // Appended last, because findKeyed searches from the end to find the newest sound of a key.
    keyed_.push_back(std::move(record));
    return Done;
}

// Resolves a template to one sample: the category and the time of day choose a variant, which
// supplies the sample number and volume for playSample. If a step fails, the key is left as it was
// and an older sound under it plays on.
int SoundManager::playTemplate(int templateId, int category, bool loop, std::int32_t* key)
{
    if (!on_)
        return Off;
    SoundTemplate sound;
    int variantId = 0;
    SoundVariant variant;
    // Without a world clock the variant is picked as for time 0.
    const std::uint32_t timeOfDay = soundSettings.timeOfDay ? soundSettings.timeOfDay() : 0;
    if (!sfxTemplateFile || sfxTemplateFile->load(templateId, &sound) != 0
        || !sound.pickVariant(category, &variantId, timeOfDay) || !sound.getVariant(category, variantId, &variant))
        return Failed;
    return playSample(static_cast<int>(variant.sampleNumber), loop, key, variant.volume);
}

// Marks the newest sound of the key as stopped; its record is not removed here.
int SoundManager::stopSample(std::int32_t key)
{
    if (!on_)
        return Off;
    SoundRecord* record = findKeyed(key);
    return record ? record->buffer->stop() : Failed;
}

int SoundManager::pauseSample(std::int32_t key, bool pause)
{
    if (!on_)
        return Off;
    SoundRecord* record = findKeyed(key);
    return record ? record->buffer->setPaused(pause) : Failed;
}

// Sets the volume directly, with no setting multiplied in.
int SoundManager::setSampleVolume(std::int32_t key, int percent)
{
    if (!on_)
        return Off;
    SoundRecord* record = findKeyed(key);
    return record ? record->buffer->setVolume(percent) : Failed;
}

int SoundManager::setSamplePitch(std::int32_t key, int pitch)
{
    if (!on_)
        return Off;
    SoundRecord* record = findKeyed(key);
    return record ? record->buffer->setFrequency(pitchToFrequency(static_cast<std::uint8_t>(std::clamp(pitch, 0, 255))))
                  : Failed;
}

int SoundManager::getSampleStatus(std::int32_t key)
{
    if (!on_)
        return Off;
    SoundRecord* record = findKeyed(key);
    return record ? record->buffer->getStatus() : Failed;
}
