// Positional sounds, the ambient sets and the acoustic environment of the sound manager.

#include "audio/SoundManager.h"

#include "audio/SoundConversions.h"
#include "audio/SoundSettings.h"
#include "audio/SoundWorld.h"
#include "audio/archives/SampleSource.h"
#include "audio/archives/SfxCategoryFile.h"
#include "audio/archives/SfxEnvFile.h"
#include "audio/archives/SfxTemplateFile.h"
#include "audio/archives/SoundDatabase.h"
#include "audio/archives/SoundTemplate.h"
#include "platform/sound/PropertySet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The values index categoryNames and categories_ alike, so the enum and the name table must keep
// the same order. findAmbientCategories stores each id under this index.
enum Category { Idle = 0, EnvironmentalHigh, EnvironmentalMedium, EnvironmentalLow };
// These index templateNames and templates_ in the same way, so a template added here needs its
// name at the same place in the table.
enum TemplateSlot { OceanTemplate = 0, RiverTemplate, SwampTemplate, LavaTemplate, WindTemplate, DefaultTemplate };

const char* const categoryNames[4] = {"Idle", "Environmental - High", "Environmental - Medium", "Environmental - Low"};
const char* const templateNames[6] = {"Ocean", "River", "Swamp", "Lava", "Wind", "Default"};

// Left squared because sorting needs just the order of distances. The square root is taken later,
// where distanceVolume needs the real distance.
float distanceSquared(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The buffer's position: world x, z (up), y.
Vector3 deviceOrder(const Vector3& world)
{
    // Swapping y and z twice gives the input back, so the same exchange also turns device order
    // into world order.
    return {world.x, world.z, world.y};
}

} // namespace

// The volume falls in a straight line from full at minimum to 0 at maximum. With a range of 0 to
// 2200 and volume 100, a distance of 550 gives 1650 * 100 / 2200 = 75.
int distanceVolume(float distance, int minimum, int maximum, int volume)
{
    if (distance >= static_cast<float>(maximum))
        return 0;
    if (distance <= static_cast<float>(minimum))
        return std::clamp(volume, 0, 100);
    // Reached only when distance lies strictly between minimum and maximum, so the divisor is
    // above zero. Equal limits are settled by the two tests before it, and moving the division
    // ahead of them would lose that protection.
    const double v = (maximum - distance) * volume / static_cast<double>(maximum - minimum);
    return static_cast<int>(std::clamp(v, 0.0, 100.0));
}

// A negative n searches the whole list; otherwise the first n entries are searched, so 0 finds
// nothing. The list keeps ownership, and the pointer is good until that entry is removed.
PositionalSound* SoundManager::findPositional(std::int32_t handle, int n)
{
    int i = 0;
    for (auto& sound : positional_) {
        if (n >= 0 && i++ >= n)
            break;
        if (sound->handle == handle)
            return sound.get();
    }
    return nullptr;
}

// Only a record is queued here, without a device buffer. updatePositionalSounds measures and
// reorders the list again before it hands out buffers, so the sound starts on a later pass. The
// caller must pass a valid handle pointer.
int SoundManager::addPositionalSound(int sample, const Vector3& position, std::int32_t* handle, bool followsListener,
                                     int minimum, int maximum, int volume)
{
    if (!on_)
        return Off;
    *handle = ++nextHandle_;
    auto sound = std::make_unique<PositionalSound>();
    sound->handle = *handle;
    sound->sample = sample;
    sound->position = position;
    sound->minDistance = minimum;
    sound->maxDistance = maximum;
    sound->volume = volume;
    sound->followsListener = followsListener;
    sound->distanceSquared = distanceSquared(position, listenerPosition_);
    // Looks for the end of a run of nearer sounds: an entry that is nearer, followed by one that
    // is not or by the end of the list.
    for (auto it = positional_.begin(); it != positional_.end(); ++it) {
        const auto next = std::next(it);
        if ((*it)->distanceSquared < sound->distanceSquared
            && (next == positional_.end() || !((*next)->distanceSquared < sound->distanceSquared))) {
            positional_.insert(next, std::move(sound));
            return Done;
        }
    }
    positional_.push_back(std::move(sound));
    return Done;
}

// The template is resolved to one sample at this moment, so a sound that restarts later repeats
// that sample and picks no new variant. A handle is written before the checks and again by
// addPositionalSound: with nextHandle_ at 7 the caller sees 8, then 9. Use it only when the result
// is Done.
int SoundManager::addPositionalTemplate(int templateId, int category, const Vector3& position, std::int32_t* handle,
                                        bool followsListener, int minimum, int maximum, int volume)
{
    if (!on_)
        return Off;
    *handle = ++nextHandle_;
    SoundTemplate sound;
    int variantId = 0;
    SoundVariant variant;
    const std::uint32_t timeOfDay = soundSettings.timeOfDay ? soundSettings.timeOfDay() : 0;
    // The order of the tests matters: load fills the template that pickVariant reads, and
    // pickVariant writes the id that getVariant needs. A missing name, stored as -1 in templates_
    // or categories_, ends here as Failed.
    if (templateId < 0 || category < 0 || !sfxTemplateFile || sfxTemplateFile->load(templateId, &sound) != 0
        || !sound.pickVariant(category, &variantId, timeOfDay) || !sound.getVariant(category, variantId, &variant))
        return Failed;
    return addPositionalSound(static_cast<int>(variant.sampleNumber), position, handle, followsListener, minimum,
                              maximum, volume);
}

// The list owns the records, so erasing one also destroys its buffer. An unknown handle still
// gives Done.
int SoundManager::removePositionalSound(std::int32_t handle)
{
    if (!on_)
        return Off;
    positional_.remove_if([handle](const auto& s) { return s->handle == handle; });
    return Done;
}

// Works only while the sound holds a buffer. The next updatePositionalSounds pass derives the
// volume from the distance again and replaces this value.
int SoundManager::setPositionalVolume(std::int32_t handle, int percent)
{
    if (!on_)
        return Off;
    PositionalSound* sound = findPositional(handle, -1);
    return sound && sound->buffer ? sound->buffer->setVolume(percent) : Failed;
}

// The pitch is clamped before the cast to a byte, since 300 would otherwise wrap to 44. A restart
// creates a new buffer at 22050, so the change does not outlive the current one.
int SoundManager::setPositionalPitch(std::int32_t handle, int pitch)
{
    if (!on_)
        return Off;
    PositionalSound* sound = findPositional(handle, -1);
    return sound && sound->buffer
               ? sound->buffer->setFrequency(pitchToFrequency(static_cast<std::uint8_t>(std::clamp(pitch, 0, 255))))
               : Failed;
}

// Failed covers both an unknown handle and a sound that is listed but has no buffer at present.
int SoundManager::getPositionalStatus(std::int32_t handle)
{
    if (!on_)
        return Off;
    PositionalSound* sound = findPositional(handle, -1);
    return sound && sound->buffer ? sound->buffer->getStatus() : Failed;
}

// Each pass measures distances, reorders the list, limits buffers to the first naSoundCount_
// entries, then starts or refreshes those sounds. The steps depend on each other in this order,
// because the limit goes by list position.
int SoundManager::updatePositionalSounds()
{
    for (auto& sound : positional_)
        sound->distanceSquared = distanceSquared(sound->position, listenerPosition_);
    // A single pass that carries the farther entry towards the end. Distances 3, 2, 1 become 2, 1,
    // 3, so a strongly shuffled list settles over several calls.
    for (auto it = positional_.begin(); it != positional_.end() && std::next(it) != positional_.end();) {
        const auto next = std::next(it);
        if ((*it)->distanceSquared > (*next)->distanceSquared)
            positional_.splice(std::next(next), positional_, it);  // it keeps sinking past nearer ones
        else
            ++it;
    }
    int count = 0;
    for (auto& sound : positional_) {
        // A sound beyond the limit loses its buffer but keeps its record, so it can start afresh
        // when it moves up again.
        if (count++ >= naSoundCount_) {
            sound->buffer.reset();
            sound->wantsBuffer = false;
        } else if (!sound->buffer) {
            sound->wantsBuffer = true;
        }
    }
    for (auto& pointer : positional_) {
        PositionalSound& sound = *pointer;
        // Covers a first start and a sound that has ended, which is how positional sounds repeat.
        // Clearing wantsBuffer does not give up after a failure: the counting loop sets it again
        // on the next pass while there is no buffer.
        if ((sound.wantsBuffer && !sound.buffer)
            || (sound.buffer && sound.buffer->getStatus() == SoundBuffer::Stopped)) {
            sound.wantsBuffer = false;
            if (sound.followsListener)
                sound.position = listenerPosition_;
            std::unique_ptr<SampleSource> source;
            if (!sfxSampleCache || sfxSampleCache->getSource(sound.sample, &source) != 0)
                continue;
            auto buffer = std::make_unique<SoundBuffer>(device_.get(), listener_);
            if (buffer->create(nullptr, std::move(source), false, deviceOrder(sound.position), Vector3(0, 0, 1),
                               Vector3(), defaultCone, 100, 22050)
                != SoundBuffer::Done) {
                sound.buffer.reset();
                continue;
            }
            sound.buffer = std::move(buffer);
            // The volume is set before play, so the sound does not begin at the 100 passed to
            // create.
            sound.buffer->setVolume(distanceVolume(std::sqrt(distanceSquared(sound.position, listenerPosition_)),
                                                   sound.minDistance, sound.maxDistance, sound.volume));
            sound.buffer->play(sound.loop);
        } else if (sound.buffer) {
            // The position is moved before the volume is worked out, so a following sound is
            // measured at distance 0.
            if (sound.followsListener) {
                sound.position = listenerPosition_;
                const Vector3 at = deviceOrder(sound.position);
                sound.buffer->setPosition(at.x, at.y, at.z, false, false, 1);
            }
            sound.buffer->service();
            sound.buffer->setVolume(distanceVolume(std::sqrt(distanceSquared(sound.position, listenerPosition_)),
                                                   sound.minDistance, sound.maxDistance, sound.volume));
        }
    }
    return Done;
}

// A category that cannot be found becomes -1, which the users of these ids test for.
void SoundManager::findAmbientCategories()
{
    for (int i = 0; i < 4; ++i) {
        SfxCategoryRecord record;
        categories_[i] = sfxCategoryFile && sfxCategoryFile->findByName(categoryNames[i], &record) == 0 ? record.id : -1;
    }
}

// The result reports on the Default template alone. Any of the others may still be -1 when this
// returns true.
bool SoundManager::findAmbientTemplates()
{
    for (int i = 0; i < 6; ++i) {
        SoundTemplateHeader header;
        templates_[i] = sfxTemplateFile && sfxTemplateFile->findByName(templateNames[i], &header) == 0
                            ? static_cast<int>(header.id)
                            : -1;
    }
    return templates_[DefaultTemplate] >= 0;
}

// Needs findAmbientCategories to have run, as it reads the Idle id. The old list is dropped first,
// so an early return leaves no silences at all.
void SoundManager::loadSilences()
{
    silences_.clear();
    SoundTemplateHeader header;
    SoundTemplate sound;
    std::vector<SoundVariant> variants;
    if (categories_[Idle] < 0 || !sfxTemplateFile || sfxTemplateFile->findByName("Silences", &header) != 0
        || sfxTemplateFile->load(static_cast<int>(header.id), &sound) != 0
        || !sound.getVariants(categories_[Idle], &variants))
        return;
    for (const SoundVariant& variant : variants) {
        SampleHeader sample;
        if (!sfxSampleCache || sfxSampleCache->getHeader(static_cast<int>(variant.sampleNumber), &sample) != 0)
            continue;
        // Whole bytes per millisecond: 16 bits, 22050 Hz and one channel give 44100 / 1000 = 44,
        // so 88200 bytes count as 2004 ms. The 64-bit start keeps the product from overflowing,
        // and a rate below 1000 bytes a second gives 0, which must not become a divisor.
        const std::uint64_t perMs = std::uint64_t{sample.bitsPerSample} / 8 * sample.sampleRate * sample.channels / 1000;
        if (perMs == 0)
            continue;
        silences_.push_back({static_cast<int>(variant.sampleNumber), static_cast<int>(sample.dataLength / perMs)});
    }
}

// A result of 0 means the sample is not a listed silence, and runAssociation then plays it as a
// sound.
int SoundManager::getSilenceDuration(int sample) const
{
    for (const Silence& silence : silences_)
        if (silence.sample == sample)
            return silence.duration;
    return 0;
}

// kind is used directly as an index into templates_, which is why its range is checked first. The
// sound comes from the low environmental category.
int SoundManager::playAmbient(int kind, const Vector3& position, std::int32_t* handle, bool followsListener,
                              int minimum, int maximum, int volume)
{
    if (!on_)
        return Off;
    if (kind < Ocean || kind > Wind)
        return Failed;
    return addPositionalTemplate(templates_[kind], categories_[EnvironmentalLow], position, handle, followsListener,
                                 minimum, maximum, volume);
}

// Forces the next updateSpace to start from nothing. 9999 stands for no ambience, and -2 differs
// from the -1 used for no space. The entry is erased directly because removePositionalSound does
// nothing while sound is off.
void SoundManager::resetAcoustics()
{
    if (spaceAmbienceHandle_ != 9999)
        positional_.remove_if([this](const auto& s) { return s->handle == spaceAmbienceHandle_; });
    currentSpace_ = -2;
    currentEnvironment_ = -1;
    spaceAmbienceTemplate_ = 9999;
    spaceAmbienceHandle_ = 9999;
}

// Reads four 4-byte values at offsets 0, 4, 8 and 12, so the caller must supply at least 16 bytes.
// Copying them avoids any demand on the alignment of the byte array.
int SoundManager::setReverb(const std::uint8_t* properties16)
{
    if (!eaxSet_)
        return Failed;
    dsound::ReverbProperties properties;
    std::memcpy(&properties.environment, properties16, 4);
    std::memcpy(&properties.volume, properties16 + 4, 4);
    std::memcpy(&properties.decayTime, properties16 + 8, 4);
    std::memcpy(&properties.damping, properties16 + 12, 4);
    return dsound::failed(eaxSet_->set(dsound::PropertySetId::ListenerReverb, dsound::LISTENER_REVERB_ALL, &properties,
                                       sizeof properties))
               ? Failed
               : Done;
}

// A negative number selects the map's own environment. The record is stored to bytes so that it
// goes through the same path as raw properties given to setReverb.
int SoundManager::applyEnvironment(int environment)
{
    if (!eaxSet_)
        return Failed;
    SfxEnvironmentRecord record;
    if (!sfxEnvFile || sfxEnvFile->getEnvironment(environment < 0 ? mapEnvironment_ : environment, &record) != 0)
        return Failed;
    std::uint8_t bytes[SfxEnvironmentRecord::Size];
    record.store(bytes);
    return setReverb(bytes);
}

void SoundManager::updateSpace()
{
    // Without a soundWorld the space is -1, so the branch that reads the space's sound word is
    // entered only when soundWorld exists.
    const int space = soundWorld ? soundWorld->listenerSpace(conversationListener_ || cutsceneListener_) : -1;
    if (space == currentSpace_)
        return;
    int environment = -1;
    const auto removeAmbience = [this] {
        if (spaceAmbienceHandle_ != 9999)
            removePositionalSound(spaceAmbienceHandle_);
        spaceAmbienceHandle_ = 9999;
        spaceAmbienceTemplate_ = 9999;
    };
    if (space < 0) {
        removeAmbience();
    } else {
        // The two top bits say which fields are valid: 0x40000000 for the environment in the low 9
        // bits, 0x80000000 for the ambience template in the 13 bits above them. 0xC0000E03 gives
        // environment 3 and template 7.
        const std::uint32_t word = soundWorld->spaceSoundWord(space);
        if (word & 0x40000000u)
            environment = static_cast<int>(word & 0x1FFu);
        if (word & 0x80000000u) {
            const int ambience = static_cast<int>((word >> 9) & 0x1FFFu);
            if (ambience != spaceAmbienceTemplate_) {
                removeAmbience();
                std::int32_t handle = 0;
                // It follows the listener, so its distance stays 0 and its volume 100. If adding
                // fails, the ids remain 9999 and the next change of space can try again.
                if (addPositionalTemplate(ambience, categories_[EnvironmentalMedium], listenerPosition_, &handle, true, 0,
                                          2200, 100)
                    == Done) {
                    spaceAmbienceHandle_ = handle;
                    spaceAmbienceTemplate_ = ambience;  // kept, so the same ambience carries on
                }
            }
        }
    }
    // The test for -2 is needed after resetAcoustics: a space without an environment gives -1,
    // equal to the reset value, and the map's environment would otherwise not be applied.
    if (currentSpace_ == -2 || environment != currentEnvironment_) {
        currentEnvironment_ = environment;
        if (eaxSet_)
            applyEnvironment(environment);
    }
    currentSpace_ = space;
}
