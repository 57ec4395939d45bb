// The music stack of the sound manager: pushes and pops by priority, fades, and the save record.

#include "audio/SoundManager.h"

#include "audio/SoundSettings.h"
#include "audio/archives/MusicFile.h"
#include "audio/archives/SampleSource.h"
#include "audio/archives/SoundDatabase.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <cstring>

namespace {

// Fades rise to this level. The clamp keeps it a percentage that fits the byte, so a setting of
// 130 gives 100.
std::uint8_t restVolume()
{
    return static_cast<std::uint8_t>(std::clamp(soundSettings.musicVolume, 0, 100));
}

// Gives 0 for a node without a buffer. Callers start a fade from this live level rather than from
// a planned one, so a fade that interrupts another goes on from the volume being heard instead of
// jumping.
int currentVolume(const MusicNode& node)
{
    int volume = 0;
    if (node.buffer)
        node.buffer->getVolume(&volume);
    return volume;
}

// Records the fade and touches no buffer: updateMusic turns these fields into volume steps. A
// length of 0 is allowed and makes start and end equal, which updateMusic treats as a fade already
// at its end.
void fade(MusicNode& node, int from, int to, std::uint32_t now, std::uint32_t length, bool in)
{
    node.startVolume = static_cast<std::uint8_t>(std::clamp(from, 0, 255));
    node.endVolume = static_cast<std::uint8_t>(std::clamp(to, 0, 255));
    node.startTime = now;
    node.endTime = now + length;
    node.lastTime = now;
    node.fadingIn = in;
}

// A copy of node under a new id that takes node's buffer; node is left queued and finished.
std::unique_ptr<MusicNode> takeOver(MusicNode& node, std::int32_t id)
{
    auto copy = std::make_unique<MusicNode>();
    copy->id = id;
    copy->priority = node.priority;
    copy->buffer = std::move(node.buffer);
    copy->entry = node.entry;
    copy->startVolume = node.startVolume;
    copy->endVolume = node.endVolume;
    copy->startTime = node.startTime;
    copy->endTime = node.endTime;
    copy->lastTime = node.lastTime;
    copy->fadingIn = node.fadingIn;
    copy->removeWhenFaded = node.removeWhenFaded;
    // Comes after the copying, so that the copy carries the fade as it was running and not the
    // finished state.
    node.makeFinished();
    return copy;
}

} // namespace

// Builds a node that is ready but silent: its buffer is at volume 0 and its fade is set to rise to
// the music setting. The caller still has to put it in the list and start the buffer. Null when
// the music file, the entry or the buffer fails, with the list untouched.
std::unique_ptr<MusicNode> SoundManager::createMusicNode(std::int32_t id, std::int32_t priority, std::int32_t entry,
                                                         std::uint32_t fadeLength)
{
    std::unique_ptr<SampleSource> source;
    if (!musicFile || musicFile->getSource(entry, &source, soundSettings.debugStreamers != 0) != 0)
        return nullptr;
    auto buffer = std::make_unique<SoundBuffer>(device_.get(), listener_);
    // Created at volume 100 and turned down to 0 before anyone can play it, since the fade starts
    // from 0.
    if (buffer->create(nullptr, std::move(source), false, Vector3(), Vector3(0.0f, 0.0f, 1.0f), Vector3(), defaultCone,
                       100, 22050)
            != SoundBuffer::Done
        || buffer->setVolume(0) != SoundBuffer::Done)
        return nullptr;
    buffer->setReverbMix(0.0f);
    auto node = std::make_unique<MusicNode>();
    node->id = id;
    node->priority = priority;
    node->buffer = std::move(buffer);
    node->entry = entry;
    fade(*node, 0, restVolume(), now(), fadeLength, true);
    return node;
}

// Makes an entry that waits without a buffer. The header is read just to prove that the entry
// exists, so a bad number fails at the push and not later, when popMusic has to start the track.
std::unique_ptr<MusicNode> SoundManager::makeQueuedMusicNode(std::int32_t id, std::int32_t priority, std::int32_t entry)
{
    SampleHeader header;
    if (!musicFile || musicFile->getHeader(entry, &header) != 0)
        return nullptr;
    auto node = std::make_unique<MusicNode>();
    node->id = id;
    node->priority = priority;
    node->entry = entry;
    node->lastTime = now();
    return node;
}

// Sends the nodes that hold a buffer down to 0 and leaves waiting ones alone. The nodes stay in
// the list: when the fade is over, updateMusic drops the buffer, or the whole node if it was
// popped.
void SoundManager::fadeOthersOut(const MusicNode* except, std::uint32_t time, std::uint32_t length)
{
    for (auto& node : music_)
        if (node.get() != except && node->buffer)
            fade(*node, currentVolume(*node), 0, time, length, false);
}

// Inserts before the first node whose priority number is equal or higher, which keeps the list in
// rising order with the lowest number in front. With 10 and 30 queued, 20 goes between them, and
// another 10 goes in front of the old one. Where the node lands, and whether its neighbour is up,
// decides if it sounds at once, takes over a running buffer or waits.
int SoundManager::pushMusic(std::int32_t id, std::int32_t priority, std::int32_t entry, std::uint32_t fadeLength)
{
    if (!on_)
        return Off;
    const std::uint32_t time = now();
    auto q = std::find_if(music_.begin(), music_.end(), [priority](const auto& n) { return n->priority >= priority; });

    // The request becomes the new front with a different track, so it sounds at once and the
    // others fade down. The node is built before the list changes, so a failure leaves the music
    // as it was.
    if (music_.empty() || (q == music_.begin() && (*q)->entry != entry)) {
        auto node = createMusicNode(id, priority, entry, fadeLength);
        if (!node)
            return Failed;
        MusicNode* sounding = node.get();
        music_.push_front(std::move(node));
        sounding->buffer->play(true);
        fadeOthersOut(sounding, time, fadeLength);
        return Done;
    }
    // Same track as the front: the buffer moves to the new node and the music runs on without a
    // restart. Pushing id 9 over id 7 with the same entry leaves 9 sounding and 7 waiting behind
    // it, and popping 9 hands the buffer back to 7.
    if (q == music_.begin()) {
        MusicNode& head = **q;
        // Read before takeOver alters the head. updateMusic leaves fadingIn set when a rise is
        // over, so the flag means that the track is up or on its way up.
        const bool wasFadingIn = head.fadingIn;
        auto copy = takeOver(head, id);
        copy->priority = priority;  // the request's own priority, not the head's
        MusicNode* carried = copy.get();
        music_.push_front(std::move(copy));
        if (!wasFadingIn) {
            fade(*carried, currentVolume(*carried), restVolume(), time, fadeLength, true);
            // The copied flag may come from a popped track. Left set, it would make updateMusic
            // erase this node after a later fade-out instead of keeping it waiting.
            carried->removeWhenFaded = false;
            fadeOthersOut(carried, time, fadeLength);
        }
        return Done;
    }
    if (q != music_.end()) {
        MusicNode& at = **q;
        // The node that would stand behind the new one is the track now up, so the request
        // replaces it. Otherwise the request waits in its place in the order.
        if (at.buffer && at.fadingIn) {
            if (at.entry == entry) {
                // No new fade is set: the copy goes on with the one it inherited.
                auto copy = takeOver(at, id);
                copy->priority = priority;
                music_.insert(q, std::move(copy));
                return Done;
            }
            auto node = createMusicNode(id, priority, entry, fadeLength);
            if (!node)
                return Failed;
            MusicNode* sounding = node.get();
            music_.insert(q, std::move(node));
            sounding->buffer->play(true);
            fadeOthersOut(sounding, time, fadeLength);
            return Done;
        }
        auto queued = makeQueuedMusicNode(id, priority, entry);
        if (!queued)
            return Failed;
        music_.insert(q, std::move(queued));
        return Done;
    }
    // Every queued number is lower than the request's, so it belongs at the back.
    MusicNode& head = *music_.front();
    // It waits if several nodes are queued or the single one is up. A single node that is fading
    // out, for example after its pop, does not hold it back, and the new track starts during that
    // fade.
    if (music_.size() > 1 || head.fadingIn) {
        auto queued = makeQueuedMusicNode(id, priority, entry);
        if (!queued)
            return Failed;
        music_.push_back(std::move(queued));
        return Done;
    }
    // The track being faded out is the one requested, so its fade is turned round from the present
    // volume.
    if (head.entry == entry && head.buffer) {
        auto copy = takeOver(head, id);
        copy->priority = priority;
        fade(*copy, currentVolume(*copy), restVolume(), time, fadeLength, true);
        copy->removeWhenFaded = false;
        music_.push_back(std::move(copy));
        return Done;
    }
    auto node = createMusicNode(id, priority, entry, fadeLength);
    if (!node)
        return Failed;
    MusicNode* sounding = node.get();
    music_.push_back(std::move(node));
    sounding->buffer->play(true);
    fadeOthersOut(sounding, time, fadeLength);
    return Done;
}

// An unknown id counts as done. A sounding track either hands its buffer to the next node or fades
// out while the next one rises; updateMusic removes it afterwards.
int SoundManager::popMusic(std::int32_t id, std::uint32_t fadeLength)
{
    if (!on_)
        return Off;
    auto p = std::find_if(music_.begin(), music_.end(), [id](const auto& n) { return n->id == id; });
    if (p == music_.end())
        return Done;
    // A waiting entry makes no sound, so it can go at once.
    if (!(*p)->buffer) {
        music_.erase(p);
        return Done;
    }
    auto next = std::next(p);
    // The next node wants the same track, so it gets the buffer and the fade state, and the music
    // is not interrupted. The buffer has to be moved before the erase destroys its owner.
    if (next != music_.end() && (*next)->entry == (*p)->entry) {
        MusicNode& r = **next;
        MusicNode& old = **p;
        r.startVolume = old.startVolume;
        r.endVolume = old.endVolume;
        r.startTime = old.startTime;
        r.endTime = old.endTime;
        r.lastTime = old.lastTime;
        r.fadingIn = old.fadingIn;
        r.buffer = std::move(old.buffer);
        music_.erase(p);
        return Done;
    }
    const std::uint32_t time = now();
    fade(**p, currentVolume(**p), 0, time, fadeLength, false);
    (*p)->removeWhenFaded = true;
    // Nothing is raised when no node follows or the next one has itself been popped.
    if (next == music_.end() || (*next)->removeWhenFaded)
        return Done;
    MusicNode& r = **next;
    // The next node has no buffer, because it was queued that way or its fade-out ended. A
    // temporary node supplies one, while r keeps its id and place. If that fails, the popped track
    // still fades out.
    if (!r.buffer) {
        auto made = createMusicNode(r.id, r.priority, r.entry, fadeLength);
        if (!made)
            return Failed;
        r.buffer = std::move(made->buffer);
        r.buffer->play(true);
    }
    // Both fades share their start time and length, so they cross. A fresh buffer rises from 0,
    // one still fading out from its present level.
    fade(r, currentVolume(r), restVolume(), time, fadeLength, true);
    return Done;
}

// When the list is exactly two silent, finished nodes of entry 2, the front one is rebuilt and
// played with its old fade length. Any other state is left alone.
void SoundManager::restartLoopMusic()
{
    if (music_.size() != 2)
        return;
    const MusicNode& a = *music_.front();
    const MusicNode& b = *music_.back();
    const auto idle = [](const MusicNode& n) { return n.entry == 2 && !n.fadingIn && !n.buffer && n.finished(); };
    if (!idle(a) || !idle(b))
        return;
    auto node = createMusicNode(a.id, a.priority, 2, a.endTime - a.startTime);
    if (!node)
        return;
    node->buffer->play(true);
    // This destroys the node that a refers to, so a must not be read after it.
    music_.front() = std::move(node);
}

// Tidies the list first, then moves the fades on and services the buffers. The fades advance
// nowhere else, so it has to be called regularly.
int SoundManager::updateMusic()
{
    // A lone node without a buffer has no node before it whose pop would start it. Clearing it
    // lets the next push start its track directly.
    if (music_.size() == 1 && !music_.front()->buffer)
        music_.clear();
    restartLoopMusic();
    for (auto it = music_.begin(); it != music_.end();) {
        MusicNode& node = **it;
        // A fade-out has ended. A popped node goes; another keeps its place without a buffer, and
        // popMusic makes it a new one when its turn comes.
        if (!node.fadingIn && node.finished()) {
            if (node.removeWhenFaded) {
                it = music_.erase(it);
                continue;
            }
            node.buffer.reset();
        }
        ++it;
    }
    // Read after restartLoopMusic, because a node made there starts at its own clock reading,
    // which must not be later than this one.
    const std::uint32_t time = now();
    for (auto& pointer : music_) {
        MusicNode& node = *pointer;
        if (time < node.startTime) {
            char text[256];
            std::snprintf(text, sizeof text,
                          "Bad music node time data!\n\nGetTickCount() = %ld\nstartFadeTime = %ld\nendFadeTime = "
                          "%ld\nlastFadeTime = %ld\n\nstartVolPct = %ld\nendVolPct = %ld",
                          static_cast<long>(time), static_cast<long>(node.startTime), static_cast<long>(node.endTime),
                          static_cast<long>(node.lastTime), static_cast<long>(node.startVolume),
                          static_cast<long>(node.endVolume));
            win::messageBox(nullptr, text, "Badness", 0);
        }
        if (node.fadeRunning()) {
            double t = 1.0;
            // Equal times would divide 0 by 0, so such a fade goes straight to its end volume.
            if (node.endTime != node.startTime)
                t = std::clamp(static_cast<double>(time - node.startTime) / static_cast<double>(node.endTime - node.startTime),
                               0.0, 1.0);
            // From 20 to 75 over 1000 ms, 250 ms in: 20 + 0.25 * 55 = 33.75, cut to 33.
            const int volume = static_cast<int>(node.startVolume + t * (node.endVolume - node.startVolume));
            if (node.buffer)
                node.buffer->setVolume(volume);
            node.lastTime = time;
        }
        if (node.buffer)
            node.buffer->service();
    }
    return Done;
}

// Scales the sounding music without changing the setting, so the next fade-in rises to the
// unscaled level again. A setting of 75 at 50 percent gives 37. The product has to stay within 0
// to 255 to survive the cast.
int SoundManager::setMusicScale(int percent)
{
    if (!on_)
        return Off;
    const int level = static_cast<std::uint8_t>(soundSettings.musicVolume * percent / 100);
    for (auto& node : music_) {
        // A track on its way out goes to 0, the others to the level. The fade is ended after this
        // test, because the test asks whether it is running.
        if (node->buffer)
            node->buffer->setVolume(node->fadingIn || !node->fadeRunning() ? level : 0);
        node->makeFinished();
    }
    return Done;
}

// Sets the tracks directly, as setMusicScale does, but with percent as the volume itself. Without
// store, later fades still aim at the old setting.
int SoundManager::setMusicVolume(int percent, bool store)
{
    if (!on_)
        return Off;
    for (auto& node : music_) {
        if (node->buffer)
            node->buffer->setVolume(node->fadingIn || !node->fadeRunning() ? percent : 0);
        node->makeFinished();
    }
    if (store) {
        soundSettings.musicVolume = percent;
        if (soundSettings.storeSetting)
            soundSettings.storeSetting("MusicVolume", percent);
    }
    return Done;
}

// Reads the stored value, not the one in memory, and gives 0 when no reader is installed. When
// sound is off, percent is not written.
int SoundManager::getMusicVolumeSetting(int* percent) const
{
    if (!on_)
        return Off;
    *percent = soundSettings.readStoredSetting ? soundSettings.readStoredSetting("MusicVolume") : 0;
    return Done;
}

int SoundManager::pauseMusic(bool pause)
{
    if (!on_)
        return Off;
    const std::uint32_t time = now();
    for (auto& node : music_) {
        if (!pause) {
            // Shifts the fade by the time since its last step, so it resumes where it stopped.
            // Start 1000, end 2000, last step 1400, resumed at 5000: the gap is 3600, giving 4600,
            // 5600 and 5000, still 40 percent through.
            const std::uint32_t gap = time - node->lastTime;
            node->startTime += gap;
            node->endTime += gap;
            node->lastTime = time;
        }
        if (node->buffer)
            node->buffer->setPaused(pause);
    }
    return Done;
}

// Asks the front node alone; a track sounding further back does not count.
int SoundManager::getMusicStatus()
{
    if (!on_)
        return Off;
    if (music_.empty() || !music_.front()->buffer)
        return Failed;
    return music_.front()->buffer->getStatus();
}

namespace {

// Low byte first on any machine: 0x01020304 is stored as 04 03 02 01.
void put32(std::uint8_t* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get32(const std::uint8_t* at)
{
    // The casts come before the shifts so that the top byte does not run into the sign bit of an
    // int.
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8
           | static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

constexpr std::size_t NodeRecordSize = SoundManager::MusicNodeRecordSize;

} // namespace

// Writes version 2, the node count and one fixed record per node. After a failed write no more is
// written, and the result is false.
bool SoundManager::save(std::FILE* stream)
{
    if (!stream)
        return false;
    std::uint8_t head[8];
    put32(head, 2);
    put32(head + 4, static_cast<std::uint32_t>(music_.size()));
    bool ok = std::fwrite(head, 1, sizeof head, stream) == sizeof head;
    for (auto& node : music_) {
        // Changes the live node too: a fade long over is stored as one tick past its end, which
        // keeps the stored distances small.
        if (node->endTime < node->lastTime)
            node->lastTime = node->endTime + 1;
        std::uint8_t r[NodeRecordSize] = {};
        put32(r, static_cast<std::uint32_t>(node->id));
        put32(r + 4, static_cast<std::uint32_t>(node->priority));
        r[8] = node->buffer ? 1 : 0;
        put32(r + 9, static_cast<std::uint32_t>(node->entry));
        r[13] = node->startVolume;
        r[14] = node->endVolume;
        put32(r + 15, node->startTime);
        put32(r + 19, node->endTime);
        put32(r + 23, node->lastTime);
        r[27] = node->fadingIn ? 1 : 0;
        r[28] = node->removeWhenFaded ? 1 : 0;
        ok = ok && std::fwrite(r, 1, NodeRecordSize, stream) == NodeRecordSize;
    }
    return ok;
}

// Adds the saved nodes behind whatever the list already holds. Versions below 2 carry no nodes and
// still give 1. Nodes are gathered aside first, so a short or oversized record gives 0 and leaves
// the list untouched.
int SoundManager::load(std::FILE* stream)
{
    std::uint8_t word[4];
    if (!stream || std::fread(word, 1, 4, stream) != 4)
        return 0;
    const std::uint32_t version = get32(word);
    if (version > 2)
        return 0;
    if (version == 2) {
        const std::uint32_t time = now();
        if (std::fread(word, 1, 4, stream) != 4)
            return 0;
        const std::uint32_t count = get32(word);
        if (count > MaxSavedMusicNodes)
            return 0;
        std::vector<std::unique_ptr<MusicNode>> nodes;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t r[NodeRecordSize];
            if (std::fread(r, 1, NodeRecordSize, stream) != NodeRecordSize)
                return 0;
            std::unique_ptr<MusicNode> node;
            const auto id = static_cast<std::int32_t>(get32(r));
            const auto priority = static_cast<std::int32_t>(get32(r + 4));
            const auto entry = static_cast<std::int32_t>(get32(r + 9));
            // The node was sounding, so its buffer is made anew. Its volumes and flags come from
            // createMusicNode, so it rises to the present setting, and just the times are taken
            // from the record. If sound is off or the buffer fails, this node is skipped and the
            // rest still load.
            if (r[8]) {
                node = on_ ? createMusicNode(id, priority, entry, 0) : nullptr;
                if (!node)
                    continue;
                node->buffer->play(true);
            } else {
                node = std::make_unique<MusicNode>();
                node->id = id;
                node->priority = priority;
                node->entry = entry;
                node->startVolume = r[13];
                node->endVolume = r[14];
                node->fadingIn = r[27] != 0;
                node->removeWhenFaded = r[28] != 0;
            }
            node->startTime = get32(r + 15);
            node->endTime = get32(r + 19);
            node->lastTime = get32(r + 23);
            nodes.push_back(std::move(node));
        }
        for (auto& node : nodes) {
            // Moves the saved times to the present clock, keeping their distances from the last
            // step. Start 1000, end 2000 and last 1400, loaded at 50000, become 49600, 50600 and
            // 50000.
            node->startTime = time + node->startTime - node->lastTime;
            node->endTime = time + node->endTime - node->lastTime;
            node->lastTime = time;
            if (node->startTime > time)
                node->startTime = time;
            if (node->endTime < node->startTime)
                node->endTime = node->startTime;
            // The new buffer is at volume 0, so a fade that had already ended gets one tick more
            // to bring it up.
            if (node->buffer && node->endTime < time + 1)
                node->endTime = time + 1;
            music_.push_back(std::move(node));
        }
    }
    updateMusic();
    return 1;
}
