// Item sounds of the sound manager: associations, their pooled buffers and per-frame pass.

#include "audio/SoundManager.h"

#include "audio/SoundConversions.h"
#include "audio/SoundSettings.h"
#include "audio/SoundWorld.h"
#include "audio/archives/SampleSource.h"
#include "audio/archives/SfxTemplateFile.h"
#include "audio/archives/SoundDatabase.h"
#include "core/CrashBox.h"
#include "core/Random.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace soundmanageritems {

// canSound wants at least one of FlagShown and FlagContained, and FlagSpecialList overrules both:
// 0x210 passes, 0x100010 does not.
constexpr std::uint32_t FlagShown = 0x10;
constexpr std::uint32_t FlagContained = 0x200;
constexpr std::uint32_t FlagSpecialList = 0x100000;
constexpr int IdleCategory = 0;  // index of "Idle" in the manager's category ids
// The place of "Default" in templates_ as findAmbientTemplates fills it. The two must change
// together.
constexpr int DefaultTemplate = 5;
// Item types from 0 to 511 count as NPCs in rebuildNpcAssociations.
constexpr int NpcCount = 512;

// Two empty handles do not match, so an association whose item is gone cannot be found this way.
// purgeAssociations compares indexes for that case.
bool sameItem(const ItemHandle& a, const ItemHandle& b)
{
    return a.get() && a.get() == b.get();
}

Vector3 deviceOrder(const Vector3& world)
{
    return {world.x, world.z, world.y};
}

// Also the guard for soundWorld: a true result proves it is set and the item exists, which
// addItemAssociation relies on.
bool canSound(const ItemHandle& item)
{
    if (!soundWorld || !item.get())
        return false;
    const std::uint32_t flags = soundWorld->itemFlags(item);
    return (flags & (FlagShown | FlagContained)) && !(flags & FlagSpecialList);
}

} // namespace soundmanageritems

// An item without a known position gets 0 and therefore sorts as if it were at the listener.
float SoundManager::itemDistanceSquared(const ItemHandle& item)
{
    Vector3 position, facing;
    if (!soundWorld || !soundWorld->itemPosition(item, &position, &facing))
        return 0.0f;
    const float dx = position.x - listenerPosition_.x, dy = position.y - listenerPosition_.y,
                dz = position.z - listenerPosition_.z;
    return dx * dx + dy * dy + dz * dz;
}

// The pitch varies around 100, and a second draw picks the side: an offset of 7 gives 107 or 93.
std::uint8_t SoundManager::randomPitch(const SoundVariant& variant) const
{
    const int offset = randomBelow(variant.pitchVariation);
    return static_cast<std::uint8_t>(randomBelow(2) ? 100 + offset : 100 - offset);
}

// n limits the search by associations that hold a buffer, not by entries. With n = 2 and buffers
// on the first and third entries, the search ends at the third, and an item in fourth place is not
// found. The match is tested before the count, so the nth buffered entry itself can still be
// returned. A negative n searches everything and 0 finds nothing.
SoundAssociation* SoundManager::findAssociation(const ItemHandle& item, int n)
{
    if (n == 0)
        return nullptr;
    int buffers = 0;
    for (auto& association : associations_) {
        if (soundmanageritems::sameItem(association->item, item))
            return association.get();
        if (association->buffer && n > 0 && ++buffers >= n)
            return nullptr;
    }
    return nullptr;
}

// Puts an item on the list without giving it a buffer; updateAssociations or a play call does
// that. Done means the item is listed, whether it was added now or before.
int SoundManager::addItemAssociation(const ItemHandle& item, bool ownTemplateRequired)
{
    if (!on_)
        return Off;
    if (!soundmanageritems::canSound(item))
        return Failed;
    int templateId = -1;
    // An item without a template of its own falls back to Default, unless the caller insists on
    // its own template.
    if (!soundWorld->associationTemplate(item, &templateId)) {
        if (ownTemplateRequired || templates_[soundmanageritems::DefaultTemplate] < 0)
            return Failed;
        templateId = templates_[soundmanageritems::DefaultTemplate];
    }
    auto association = std::make_unique<SoundAssociation>();
    if (!sfxTemplateFile || sfxTemplateFile->load(templateId, &association->associationTemplate) != 0)
        return Failed;
    soundWorld->markItemHasSounds(item);
    // An existing association stays as it is, with its running sound. The new one built above is
    // simply dropped on return.
    if (findAssociation(item, -1))
        return Done;
    association->item = item;
    association->type = soundWorld->itemType(item);
    association->associationTemplateId = templateId;
    // Without an Idle category the field starts at 0, while runAssociation tests the id itself
    // before it picks an idle variant.
    association->category =
        categories_[soundmanageritems::IdleCategory] < 0 ? 0 : categories_[soundmanageritems::IdleCategory];
    association->distanceSquared = itemDistanceSquared(item);
    const float d = association->distanceSquared;
    for (auto it = associations_.begin(); it != associations_.end(); ++it) {
        const auto next = std::next(it);
        if ((*it)->distanceSquared < d && (next == associations_.end() || !((*next)->distanceSquared < d))) {
            associations_.insert(next, std::move(association));
            return Done;
        }
    }
    associations_.push_back(std::move(association));
    return Done;
}

// The pool mark and both fields are cleared together, so pooled does not go on naming an entry
// that has been given back. Calling it without a buffer does no harm.
void SoundManager::releaseAssociationBuffer(SoundAssociation& association)
{
    if (association.pooled)
        markBuffer(association.pooled, false);
    association.pooled = nullptr;
    association.buffer.reset();
}

// Matches by address, so a null pointer removes nothing and callers can pass the result of
// findAssociation directly. The object is destroyed here; references to it must not be used
// afterwards.
void SoundManager::removeAssociation(const SoundAssociation* association)
{
    for (auto it = associations_.begin(); it != associations_.end(); ++it) {
        if (it->get() == association) {
            releaseAssociationBuffer(**it);
            associations_.erase(it);
            return;
        }
    }
}

// Returns an association close enough to the front of the list to get a buffer, or null. The first
// lookup asks whether the item is listed at all, the second whether it comes within the first
// aSoundCount_ buffered ones. An existing association that is too far back is kept, and only the
// play request fails.
SoundAssociation* SoundManager::findOrMakeAssociation(const ItemHandle& item, bool ownTemplateRequired, int* result)
{
    if (findAssociation(item, -1)) {
        SoundAssociation* near = findAssociation(item, aSoundCount_);
        *result = near ? Done : Failed;
        return near;
    }
    if (addItemAssociation(item, ownTemplateRequired) != Done) {
        *result = Failed;
        return nullptr;
    }
    SoundAssociation* near = findAssociation(item, aSoundCount_);
    if (!near) {
        // Too far to be heard: only the association made for this sound goes again.
        removeAssociation(findAssociation(item, -1));
        *result = Failed;
        return nullptr;
    }
    // runAssociation removes a temporary association once its sound has stopped, so a single sound
    // leaves no idle sounds behind on the item.
    near->temporary = true;
    *result = Done;
    return near;
}

// Insists on the item's own template. The call below looks the association up again, finds the one
// just made and keeps its temporary mark.
int SoundManager::playItemSound(const ItemHandle& item, int category, bool loop)
{
    if (!on_)
        return Off;
    int result = Failed;
    SoundAssociation* association = findOrMakeAssociation(item, true, &result);
    if (!association)
        return result;
    return playItemTemplateSound(item, association->associationTemplateId, category, loop);
}

// Plays a sound from any template on the item by loading it into oneShot, beside the association's
// own template. The Default template is accepted for the association, since it is not the one
// played here.
int SoundManager::playItemTemplateSound(const ItemHandle& item, int templateId, int category, bool loop)
{
    if (!on_)
        return Off;
    int result = Failed;
    SoundAssociation* association = findOrMakeAssociation(item, false, &result);
    if (!association)
        return result;
    association->oneShot = std::make_unique<SoundTemplate>();
    association->oneShotTemplateId = templateId;
    if (!sfxTemplateFile || sfxTemplateFile->load(templateId, association->oneShot.get()) != 0) {
        association->oneShot.reset();
        return Failed;
    }
    // Category and variant are remembered because runAssociation looks the playing variant up by
    // them on later passes to check its hours.
    association->category = category;
    int variantId = 0;
    const std::uint32_t timeOfDay = soundSettings.timeOfDay ? soundSettings.timeOfDay() : 0;
    SoundVariant variant;
    if (!association->oneShot->pickVariant(category, &variantId, timeOfDay)
        || !association->oneShot->getVariant(category, variantId, &variant))
        return Failed;
    association->variant = variantId;
    if (!association->buffer)
        association->wantsBuffer = true;
    if (startAssociationSound(*association, *association->oneShot, variant) != Done)
        return Failed;
    association->buffer->play(loop);
    return Done;
}

// Makes a buffer for the variant and attaches it to the association, but does not start it; the
// caller decides whether it loops. On failure the association is left without a buffer.
int SoundManager::startAssociationSound(SoundAssociation& association, const SoundTemplate& sound,
                                        const SoundVariant& variant)
{
    // Releasing the old buffer first returns its pool entry, so a restart does not need a second
    // one.
    if (association.buffer) {
        releaseAssociationBuffer(association);
    } else if (!std::any_of(pool_.begin(), pool_.end(), [](const PoolEntry& e) { return !e.inUse; })) {
        // With the pool full, the association at position aSoundCount_ among the buffered ones
        // gives way: for 8, seven are passed over and the eighth loses its buffer. The one asking
        // has no buffer here and so cannot be chosen. With fewer buffered associations nothing is
        // freed, and getFreeBuffer decides.
        int buffers = 0;
        for (auto& other : associations_) {
            if (!other->buffer || ++buffers < aSoundCount_)
                continue;
            if (other->temporary) {
                removeAssociation(other.get());
            } else {
                releaseAssociationBuffer(*other);
                other->wantsBuffer = false;
            }
            // Leaving the loop is essential, because removeAssociation may have erased the entry
            // the loop stands on.
            break;
        }
    }
    Vector3 position, facing;
    soundWorld->itemPosition(association.item, &position, &facing);
    SoundTemplateHeader header;
    sound.getHeader(&header);
    SoundCone cone;
    cone.insideAngle = header.coneInside;
    cone.outsideAngle = header.coneOutside;
    cone.minDistance = header.minDistance;
    cone.maxDistance = header.maxDistance;
    cone.outsideVolume = variant.coneOutsideVolume;
    // The setting is text, and atof yields 0 for text that is no number, which leaves a positive
    // template distance as it is. The setting can only raise the minimum, and the maximum is
    // lifted with it if needed: 50 against a template range of 10 to 40 gives 50 to 50.
    const float minDist = static_cast<float>(std::atof(soundSettings.minDist.c_str()));
    if (minDist > cone.minDistance) {
        cone.minDistance = minDist;
        cone.maxDistance = std::max(cone.maxDistance, minDist);
    }
    const std::uint32_t frequency = pitchToFrequency(randomPitch(variant));
    int volume = variant.volume;
    // Associations of type 0 are made quieter by the setting, with 0 as the floor: volume 5 and
    // offset 20 give 0, not -15.
    if (association.type == 0)
        volume = std::max(volume - soundSettings.avatarOffset, 0);
    // A template without an inside cone angle plays flat even when 3D is on. updateFlatAssociation
    // then works out its volume from the distance.
    const bool is3D = enable3D_ && header.coneInside > 0;
    std::unique_ptr<SampleSource> source;
    if (!sfxSampleCache || sfxSampleCache->getSource(static_cast<int>(variant.sampleNumber), &source) != 0)
        return Failed;
    dsound::Buffer* pooled = getFreeBuffer();
    if (!pooled)
        return Failed;
    // From here on a failure has to unmark the entry, or the pool would lose it for good.
    markBuffer(pooled, true);
    auto buffer = std::make_unique<SoundBuffer>(device_.get(), listener_);
    const int created = buffer->create(pooled, std::move(source), is3D, soundmanageritems::deviceOrder(position),
                                       soundmanageritems::deviceOrder(facing), Vector3(), cone, volume, frequency);
    if (created != SoundBuffer::Done) {
        markBuffer(pooled, false);
        // Only a wrong format is reported on screen, with item, template and sample named so that
        // the faulty data can be found. snprintf cuts the text to the array, so long names shorten
        // the message and do not overrun it.
        if (created == SoundBuffer::WrongFormat) {
            SampleHeader sample;
            sfxSampleCache->getHeader(static_cast<int>(variant.sampleNumber), &sample);
            const std::string name = soundWorld->typeName(association.type);
            char text[1024];
            std::snprintf(text, sizeof text,
                          "Item-associated 3D sound attempting to play\nback a stereo sample (illegal).\n\nItem Type: "
                          "%ld\nItem Location: (%ld, %ld, %ld)\nItem Tooltip: %s\nTemplate ID: %d\nTemplate Name: "
                          "%s\nBad Sample ID: %d\nBad Sample Name: %s\n\nThis error was probably generated because the "
                          "sample in\nquestion was intended to be an 'ambient' sound.  If this\nis the case, please "
                          "remove the SoundTemplate from the item\nand place an 'Ambiance Emitter' item in the world "
                          "instead.\n",
                          static_cast<long>(association.type), static_cast<long>(position.x),
                          static_cast<long>(position.y), static_cast<long>(position.z),
                          name.empty() ? "None" : name.c_str(), static_cast<int>(header.id), header.name,
                          static_cast<int>(variant.sampleNumber), sample.name);
            win::messageBox(nullptr, text, "Audio Error", win::MB_ICONERROR);
        }
        return created;
    }
    // The association now owns the SoundBuffer and remembers the pool entry, which
    // releaseAssociationBuffer needs to mark it free again.
    association.buffer = std::move(buffer);
    association.pooled = pooled;
    association.wantsBuffer = false;
    return Done;
}

// The buffer is serviced before the position is looked up, so that still happens when the item's
// position is unknown; the last position and cone are then kept.
void SoundManager::followItem(SoundBuffer& buffer, const ItemHandle& item, bool headHeight)
{
    buffer.service();
    Vector3 position, facing;
    const bool known = headHeight ? soundWorld->itemHead(item, &position, &facing)
                                  : soundWorld->itemPosition(item, &position, &facing);
    if (!known)
        return;
    buffer.setPosition(position.x, position.z, position.y, false, false, 1);
    buffer.setConeOrientation(soundmanageritems::deviceOrder(facing), 1);
}

// Gives a flat sound its distance falloff by hand. The distance is taken to the position held in
// the buffer, not to the item's present place.
void SoundManager::updateFlatAssociation(SoundAssociation& association)
{
    association.buffer->service();
    Vector3 at;
    association.buffer->getPosition(&at);
    // The buffer reports device order, so y and z are swapped back before comparing with the
    // listener.
    const Vector3 world(at.x, at.z, at.y);
    const float dx = world.x - listenerPosition_.x, dy = world.y - listenerPosition_.y,
                dz = world.z - listenerPosition_.z;
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Full volume at distance 10, silence at falloff2D_, a straight line between. With falloff2D_
    // = 110 and a distance of 60 this is -50 / 100 * 100 + 100 = 50. The clamp holds results
    // outside that span, and falloff2D_ must not be 10.
    const double volume = (10.0 - d) / (falloff2D_ - 10) * 100.0 + 100.0;
    association.buffer->setVolume(static_cast<int>(std::clamp(volume, 0.0, 100.0)));
}

// Items are collected first and removed afterwards, because removeItemSounds erases from the list
// being walked. The handles are copied, so they outlast the associations.
void SoundManager::purgeAssociations()
{
    std::vector<ItemHandle> gone;
    for (auto& association : associations_)
        if (!soundmanageritems::canSound(association->item))
            gone.push_back(association->item);
    for (const ItemHandle& item : gone) {
        // Once the object is gone sameItem cannot match its handle, so the entry is found by
        // index. Its buffer is released inside the predicate, before the list destroys the
        // association.
        if (item.get())
            removeItemSounds(item);
        else
            associations_.remove_if([this, &item](const std::unique_ptr<SoundAssociation>& a) {
                if (a->item.getIndex() != item.getIndex())
                    return false;
                releaseAssociationBuffer(*a);
                return true;
            });
    }
}

void SoundManager::sortAssociations()
{
    const std::uint32_t time = now();
    // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 is 32. A negative
    // result is treated as no time passed, so a countdown never grows.
    const std::int32_t elapsed = static_cast<std::int32_t>(time - previousAssociationPass_);
    previousAssociationPass_ = time;
    for (auto& association : associations_) {
        association->silence = std::max(association->silence - std::max(elapsed, 0), 0);
        association->distanceSquared = itemDistanceSquared(association->item);
    }
    // Keep this a single pass. Distance and silence can ask for opposite orders of the same pair:
    // a near entry with a pause left moves behind a farther one without a pause, and the next pass
    // moves it back. Repeating until nothing moves might therefore not end.
    for (auto it = associations_.begin(); it != associations_.end() && std::next(it) != associations_.end();) {
        const auto next = std::next(it);
        const bool farther = (*it)->distanceSquared > (*next)->distanceSquared;
        const bool quieter = !farther && (*it)->silence > (*next)->silence;
        if (farther || quieter)
            associations_.splice(std::next(next), associations_, it);
        else
            ++it;
    }
}

// Goes through the list in order and shares out aSoundCount_ places, counting both held buffers
// and new requests. With 2 places, an entry asking for a buffer followed by two that hold one
// takes the first place, and the last holder is released.
void SoundManager::assignAssociationBuffers()
{
    int count = 0;
    const int idle = categories_[soundmanageritems::IdleCategory];
    for (auto& association : associations_) {
        if (association->buffer) {
            if (++count > aSoundCount_) {
                releaseAssociationBuffer(*association);
                association->wantsBuffer = false;
            }
        } else {
            std::vector<SoundVariant> variants;
            // A silence is a pause of its length: until its countdown has run out the association
            // asks for no buffer (and sorts behind the others), then it picks its next variant.
            if (idle >= 0 && association->associationTemplate.getVariants(idle, &variants) && !variants.empty()
                && association->silence == 0 && count < aSoundCount_) {
                ++count;
                association->wantsBuffer = true;
            }
        }
    }
}

// Handles one association per pass. Without a playing buffer it chooses what comes next; with one
// it checks the hours and updates position or volume. The association may be destroyed in here, so
// the caller must not touch it afterwards.
void SoundManager::runAssociation(SoundAssociation& a)
{
    const int idle = categories_[soundmanageritems::IdleCategory];
    const std::uint32_t timeOfDay = soundSettings.timeOfDay ? soundSettings.timeOfDay() : 0;
    const int status = a.buffer ? a.buffer->getStatus() : SoundBuffer::Stopped;
    if (!a.buffer || status == SoundBuffer::Stopped) {
        if (a.temporary) {
            // Destroys the object behind the reference, so the return has to follow at once.
            removeAssociation(&a);
            return;
        }
        // The buffer holds an idle variant only when the last sound was one of the template's own.
        const bool heldIdle = !a.oneShot && a.category == idle;
        // The two assignments overwrite what heldIdle was worked out from, so they must stay after
        // it.
        a.oneShot.reset();
        a.category = idle;
        int variantId = 0;
        SoundVariant variant;
        std::vector<SoundVariant> variants;
        if (idle < 0 || !a.associationTemplate.pickVariant(idle, &variantId, timeOfDay)
            || !a.associationTemplate.getVariant(idle, variantId, &variant)) {
            releaseAssociationBuffer(a);
            a.wantsBuffer = false;
            return;
        }
        // A silence sample is not played. Its length becomes a countdown and the buffer goes back
        // to the pool for others; sortAssociations runs the time down.
        if (const int silence = getSilenceDuration(static_cast<int>(variant.sampleNumber)); silence > 0) {
            releaseAssociationBuffer(a);
            a.wantsBuffer = false;
            a.silence = silence;
            return;
        }
        // When the same idle variant comes up again, the buffer already holds its sample, so a new
        // pitch and another play are enough.
        if (a.buffer && heldIdle && variantId == a.variant) {
            a.buffer->setFrequency(pitchToFrequency(randomPitch(variant)));
            a.buffer->play(false);
            return;
        }
        a.variant = variantId;
        if (startAssociationSound(a, a.associationTemplate, variant) != Done)
            return;
        a.associationTemplate.getVariants(idle, &variants);
        // A lone variant loops. With several, the sound plays once, so that its end leads back
        // here for another pick.
        a.buffer->play(variants.size() == 1);
        return;
    }
    // The variant id belongs to the template it was picked from, so a one-shot sound must be
    // looked up in oneShot.
    const SoundTemplate& sound = a.oneShot ? *a.oneShot : a.associationTemplate;
    SoundVariant variant;
    if (!sound.getVariant(a.category, a.variant, &variant))
        return;
    // The hour follows from 540000 time units each: 12420000 gives 23. Equal hours mean the whole
    // day, and a first hour above the end hour runs past midnight: 22 to 4 admits 23 and 3 but not
    // 12.
    const std::uint32_t hour = (timeOfDay / 540000) % 24;
    const bool inWindow = variant.firstHour == variant.endHour
                          || (variant.firstHour < variant.endHour ? hour >= variant.firstHour && hour < variant.endHour
                                                                  : hour >= variant.firstHour || hour < variant.endHour);
    if (!inWindow) {
        releaseAssociationBuffer(a);
        a.wantsBuffer = false;
        return;
    }
    if (a.buffer->is3D())
        followItem(*a.buffer, a.item, false);
    else
        updateFlatAssociation(a);
}

// The pass removes items that may no longer sound, sorts, shares out buffers, then runs each
// association that has or wants one. Buffers are shared out by list order, so sorting has to come
// first.
int SoundManager::updateAssociations()
{
    if (!soundWorld)
        return Done;
    purgeAssociations();
    sortAssociations();
    assignAssociationBuffers();
    // Pointers are gathered beforehand because runAssociation can erase its own entry, and
    // starting a sound can erase another. Each pointer is checked by address against the list
    // before it is used.
    std::vector<SoundAssociation*> order;
    for (auto& association : associations_)
        if (association->buffer || association->wantsBuffer)
            order.push_back(association.get());
    for (SoundAssociation* association : order)
        if (std::any_of(associations_.begin(), associations_.end(),
                        [association](const auto& a) { return a.get() == association; }))
            runAssociation(*association);
    return Done;
}

// Silences an item together with what soundWorld lists as its contents, and drops queued speech if
// the item is a speaking NPC. Items without an association pass through harmlessly.
int SoundManager::removeItemSounds(const ItemHandle& item)
{
    if (!on_)
        return Off;
    if (soundWorld)
        for (const ItemHandle& inside : soundWorld->itemContents(item))
            removeAssociation(findAssociation(inside, -1));
    removeAssociation(findAssociation(item, -1));
    const int npc = speakerNpc(item);
    if (npc >= 0)
        speech_.remove_if([npc](const std::unique_ptr<SoundRecord>& r) { return r->npc == npc; });
    return Done;
}

// Removes and adds each NPC's association again so that its template is looked up anew. Since its
// own template is required, an NPC without one is left with no association. The handles are
// gathered first because both calls change the list.
void SoundManager::rebuildNpcAssociations()
{
    std::vector<ItemHandle> npcs;
    for (auto& association : associations_)
        if (association->type >= 0 && association->type < soundmanageritems::NpcCount)
            npcs.push_back(association->item);
    for (const ItemHandle& item : npcs) {
        removeItemSounds(item);
        addItemAssociation(item, true);
    }
}

// Stops the buffer but leaves the association on the list. Once the buffer reports Stopped,
// runAssociation picks the next idle variant, or removes a temporary association.
int SoundManager::stopItemSound(const ItemHandle& item)
{
    SoundAssociation* a = findAssociation(item, -1);
    return a && a->buffer ? a->buffer->stop() : Failed;
}

// Only a sound that holds a buffer can be paused; the request is not remembered for a later one.
int SoundManager::pauseItemSound(const ItemHandle& item, bool pause)
{
    SoundAssociation* a = findAssociation(item, -1);
    return a && a->buffer ? a->buffer->setPaused(pause) : Failed;
}

// For a flat sound the value lasts until updateFlatAssociation next sets the volume by distance.
// The 3D path does not touch the volume, so there it stays until the buffer is replaced.
int SoundManager::setItemSoundVolume(const ItemHandle& item, int percent)
{
    if (!on_)
        return Off;
    SoundAssociation* a = findAssociation(item, -1);
    return a && a->buffer ? a->buffer->setVolume(percent) : Failed;
}

// Limited to 0 to 255 before the cast to a byte. The next idle start draws a new random pitch and
// replaces it.
int SoundManager::setItemSoundPitch(const ItemHandle& item, int pitch)
{
    if (!on_)
        return Off;
    SoundAssociation* a = findAssociation(item, -1);
    return a && a->buffer ? a->buffer->setFrequency(pitchToFrequency(static_cast<std::uint8_t>(std::clamp(pitch, 0, 255))))
                          : Failed;
}

// The flag is kept in the association, so no buffer is needed, and it is lost when the association
// is removed.
int SoundManager::setItemSoundFlag(const ItemHandle& item, int flag)
{
    if (!on_)
        return Off;
    SoundAssociation* a = findAssociation(item, -1);
    if (!a)
        return Failed;
    a->soundFlag = flag;
    return Done;
}

// Failed does not tell an item without an association from one that is waiting without a buffer.
int SoundManager::getItemSoundStatus(const ItemHandle& item)
{
    SoundAssociation* a = findAssociation(item, -1);
    return a && a->buffer ? a->buffer->getStatus() : Failed;
}
