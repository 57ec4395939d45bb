/*
 * Reads skeletons and their clips from JSON into SkeletonSource objects, merges clips that several
 * sources share, and writes an object's clips into an animation archive. Control runs from
 * parseSources through parseFile to parse, which checks each value as it takes it and relies on
 * fail not returning, so one catch turns a refusal into an error text. Bones are stored before
 * clips are read, because tracks look their bone up by name. Source order matters: the first
 * source to give a clip number sets its frames, rate and markers, and later ones may only add
 * tracks.
 */
#include "tools/SkeletonSource.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "core/FlexFile.h"
#include "core/Quaternion.h"
#include "tools/AnimationWriter.h"
#include "tools/JsonSource.h"

using namespace jsonsource;

namespace {

constexpr float DegreesToRadians = 0.017453292f;

std::string text(const Json& object, const char* key, const std::string& where)
{
    const Json& value = field(object, key, where);
    if (!value.is_string())
        fail(where + "." + key, "is not a text");
    return value.get<std::string>();
}

// Accepts whole and fractional JSON numbers from -100000 to 100000. The test is made on the
// double, before narrowing to float.
float number(const Json& value, const std::string& where)
{
    if (!value.is_number())
        fail(where, "is not a number");
    const double n = value.get<double>();
    if (!std::isfinite(n) || std::fabs(n) > 100000.0)
        fail(where, "is out of range");
    return static_cast<float>(n);
}

// Each component goes through number with its index added to the path, so a bad second value of
// bones[3].offset is reported at bones[3].offset[1].
Vector3 vector(const Json& value, const std::string& where)
{
    if (!value.is_array() || value.size() != 3)
        fail(where, "is not three numbers");
    return Vector3(number(value[0], where + "[0]"), number(value[1], where + "[1]"), number(value[2], where + "[2]"));
}

const Json& list(const Json& object, const char* key, const std::string& where)
{
    const Json& value = field(object, key, where);
    if (!value.is_array())
        fail(where + "." + key, "is not a list");
    return value;
}

// The time of key k of count evenly spaced over duration ms.
std::int32_t keyTime(std::size_t k, std::size_t count, std::int32_t duration)
{
    // Integer division rounds down but still puts the last key exactly on duration: 4 keys over
    // 1000 ms fall at 0, 333, 666 and 1000. The product is taken in 64 bits because a 10,000,000
    // ms clip would overflow 32 bits from k = 215. A single key stays at 0, which also avoids
    // dividing by zero.
    return count < 2 ? 0 : static_cast<std::int32_t>(static_cast<std::int64_t>(duration) * static_cast<std::int64_t>(k) /
                                                     static_cast<std::int64_t>(count - 1));
}

} // namespace

// Searches in list order and gives nullptr for an unknown name. The pointer leads into bones, so
// it is good only until that vector changes.
const SkeletonSource::Bone* SkeletonSource::findBone(const std::string& name) const
{
    for (const Bone& bone : bones)
        if (bone.name == name)
            return &bone;
    return nullptr;
}

const AnimationClip* SkeletonSource::findClip(int animationId) const
{
    for (const AnimationClip& clip : clips)
        if (clip.animationId == animationId)
            return &clip;
    return nullptr;
}

// Replaces the bones, clips, appearances and root bone of an earlier parse. The path member is
// left alone; parseFile sets it.
bool SkeletonSource::parse(const std::string& source, std::string& error)
{
    bones.clear();
    clips.clear();
    appearances.clear();
    rootBone = "PELVIS";
    try {
        const Json root = Json::parse(source);
        const Json& boneList = list(root, "bones", "skeleton");
        std::set<int> numbers;
        for (std::size_t n = 0; n < boneList.size(); ++n) {
            const std::string at = "bones[" + std::to_string(n) + "]";
            Bone bone;
            bone.name = text(boneList[n], "name", at);
            bone.number = integer(boneList[n], "number", at, 1, 0x7FFFFFFF);
            const std::string parent = text(boneList[n], "parent", at);
            bone.offset = vector(field(boneList[n], "offset", at), at + ".offset");
            // Tested before the bone is stored, so a bone is compared only with those ahead of it.
            // Both the name and the number must be new: tracks are given by name in the source but
            // stored by number.
            if (findBone(bone.name) || !numbers.insert(bone.number).second)
                fail(at, "repeats a bone");
            if (n == 0 && !parent.empty())
                fail(at + ".parent", "the first bone is the root");
            if (n > 0) {
                // A parent must be listed before its children. This rules out cycles, and a pass
                // over bones in order meets each parent before its children.
                const Bone* up = findBone(parent);
                if (!up)
                    fail(at + ".parent", "\"" + parent + "\" is not an earlier bone");
                // Kept as an index because push_back may move the vector and leave pointers
                // dangling. A child of the first bone gets 0.
                bone.parent = static_cast<int>(up - bones.data());
            }
            bones.push_back(bone);
        }
        if (bones.empty())
            fail("bones", "is empty");
        // Only a root bone named by the source is checked here. The default may be missing from
        // the skeleton as long as no clip has a root path, which is checked again per clip.
        if (root.contains("rootBone")) {
            rootBone = text(root, "rootBone", "skeleton");
            if (!findBone(rootBone))
                fail("rootBone", "\"" + rootBone + "\" is not a bone of the skeleton");
        }
        if (root.contains("appearances")) {
            const Json& looks = list(root, "appearances", "skeleton");
            for (std::size_t n = 0; n < looks.size(); ++n)
                appearances.push_back(integer(looks[n], "appearances[" + std::to_string(n) + "]", 0, 65535));
        }

        const Json& clipList = list(root, "clips", "skeleton");
        // Within one source a clip number may appear once. The same number in different sources is
        // allowed and is merged by joinClips.
        std::set<int> ids;
        for (std::size_t c = 0; c < clipList.size(); ++c) {
            const std::string at = "clips[" + std::to_string(c) + "]";
            const Json& source = clipList[c];
            AnimationClip clip;
            // The number is also the entry index in writeAnimations, hence the bound by
            // ArchiveEntries.
            clip.animationId = integer(source, "id", at, 0, ArchiveEntries - 1);
            if (!ids.insert(clip.animationId).second)
                fail(at + ".id", "repeats clip " + std::to_string(clip.animationId));
            clip.name = text(source, "name", at);
            const int frames = integer(source, "frames", at, 1, 10000);
            // The lower bound of 1 matters, as the times below are divided by rate.
            const int rate = integer(source, "rate", at, 1, 120);
            clip.words[2] = frames;
            clip.words[3] = rate;
            // Whole milliseconds, rounded down: 10 frames at 30 a second last 333 ms. The largest
            // product, 10000 * 1000, fits in 32 bits.
            const std::int32_t duration = frames * 1000 / rate;
            // Frames of lead-in before the cycle: the tracks hold their first key through them.
            const int lead = optionalInteger(source, "lead", at, 0, frames - 1, 0);
            // Since lead is at most frames - 1, some time is left for the keys after it. With 30
            // frames at 15 a second and a lead of 6, duration is 2000 and leadTime 400.
            const std::int32_t leadTime = lead * 1000 / rate;

            const Json& tracks = list(source, "tracks", at);
            for (std::size_t t = 0; t < tracks.size(); ++t) {
                const std::string where = at + ".tracks[" + std::to_string(t) + "]";
                const Bone* bone = findBone(text(tracks[t], "bone", where));
                if (!bone)
                    fail(where + ".bone", "is not a bone of the skeleton");
                const std::string axis = text(tracks[t], "axis", where);
                if (axis != "x" && axis != "y" && axis != "z")
                    fail(where + ".axis", "is not x, y or z");
                const Json& angles = list(tracks[t], "angles", where);
                if (angles.empty())
                    fail(where + ".angles", "is empty");
                // The track carries the bone's number as its id, which is what the duplicate
                // checks here and in joinClips compare.
                AnimationTrack track;
                track.id = bone->number;
                track.name = bone->name;
                for (std::size_t k = 0; k < angles.size(); ++k) {
                    AnimationKey key;
                    // The angles are spread over what remains after the lead. With duration 2000
                    // and leadTime 400, three angles fall at 400, 1200 and 2000.
                    key.time = leadTime + keyTime(k, angles.size(), duration - leadTime);
                    // Angles are degrees in the source and radians here. The axis was checked to
                    // be x, y or z, so the arithmetic yields X, Y or Z.
                    key.rotation = Quaternion::fromAxisLetter(
                        static_cast<char>(axis[0] - 'a' + 'A'),
                        number(angles[k], where + ".angles[" + std::to_string(k) + "]") * DegreesToRadians);
                    // Each key repeats the bone's offset from its parent, so the bone turns
                    // without leaving its place.
                    key.translation = bone->offset;
                    // Adds a copy of the first key at time 0, so the pose stands still until
                    // leadTime. Without a lead the first key is already at 0 and a copy would give
                    // two keys at the same time.
                    if (k == 0 && leadTime > 0) {
                        AnimationKey held = key;
                        held.time = 0;
                        track.keys.push_back(held);
                    }
                    track.keys.push_back(key);
                }
                // A bone may have one track per clip, so a second one is refused even if it names
                // another axis.
                if (std::find(clip.trackIds.begin(), clip.trackIds.end(), track.id) != clip.trackIds.end())
                    fail(where, "repeats a bone's track");
                clip.trackIds.push_back(track.id);
                clip.tracks.push_back(std::move(track));
            }
            // The root path becomes a track of translations on the root bone. Unlike the angle
            // tracks it runs over the whole duration, lead included: three points over 2000 ms
            // fall at 0, 1000 and 2000.
            if (source.contains("root")) {
                const Bone* mover = findBone(rootBone);
                if (!mover)
                    fail(at + ".root", "the skeleton has no " + rootBone);
                // The path needs a track of its own, so a clip cannot both turn the root bone
                // through tracks and move it by a path.
                if (std::find(clip.trackIds.begin(), clip.trackIds.end(), mover->number) != clip.trackIds.end())
                    fail(at + ".root", rootBone + " has a track already");
                const Json& path = list(source, "root", at);
                AnimationTrack track;
                track.id = mover->number;
                track.name = mover->name;
                for (std::size_t k = 0; k < path.size(); ++k) {
                    AnimationKey key;
                    key.time = keyTime(k, path.size(), duration);
                    // The point is stored as given and takes the place of the bone's offset; it is
                    // not added to it.
                    key.translation = vector(path[k], at + ".root[" + std::to_string(k) + "]");
                    track.keys.push_back(key);
                }
                clip.trackIds.push_back(track.id);
                clip.tracks.push_back(std::move(track));
            }
            if (source.contains("markers")) {
                const Json& markers = list(source, "markers", at);
                // Starting at -1 lets the first marker stand at time 0. Markers may share a time
                // but not go backwards, so the list stays in time order.
                std::int32_t last = -1;
                for (std::size_t m = 0; m < markers.size(); ++m) {
                    const std::string where = at + ".markers[" + std::to_string(m) + "]";
                    AnimationMarker marker;
                    marker.time = integer(markers[m], "time", where, 0, duration);
                    // Read before the value, whose upper bound depends on it: in a clip of 30
                    // frames a marker with id 1 may give at most 30, any other up to 65535.
                    marker.id = integer(markers[m], "id", where, 1, 100);
                    // A loop marker names the frame it goes back to; the others carry an event code.
                    marker.parameter = static_cast<std::uint32_t>(
                        integer(markers[m], "value", where, 0, marker.id == 1 ? frames : 0xffff));
                    if (marker.time < last)
                        fail(where + ".time", "comes before the marker ahead of it");
                    last = marker.time;
                    clip.markers.push_back(marker);
                }
            }
            clips.push_back(std::move(clip));
        }
    } catch (const std::exception& e) {
        // Errors thrown by the JSON parser arrive here too. The lists are emptied so that a
        // refused source leaves no half-read skeleton behind.
        error = e.what();
        bones.clear();
        clips.clear();
        appearances.clear();
        return false;
    }
    return true;
}

// The path is remembered once the file has been read, because joinClips names it in its messages.
// Errors from parse know only the place inside the JSON, so the file name is put in front.
bool SkeletonSource::parseFile(const std::string& path, std::string& error)
{
    std::string text;
    if (!readSource(path, text, error))
        return false;
    this->path = path;
    if (!parse(text, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool SkeletonSource::parseSources(const std::vector<std::string>& paths, std::vector<SkeletonSource>& sources,
                                  std::string& error)
{
    sources.clear();
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        std::error_code failed;
        // A path that does not exist is not a directory either, so it goes into files and is
        // reported when parseFile tries to read it.
        if (!std::filesystem::is_directory(path, failed)) {
            files.push_back(path);
            continue;
        }
        std::vector<std::string> inFolder;
        // If the folder cannot be opened the iterator starts at its end, the loop is skipped and
        // the check of failed reports it. Subfolders are not searched.
        for (const auto& entry : std::filesystem::directory_iterator(path, failed))
            if (entry.path().extension() == ".json" && entry.is_regular_file(failed))
                inFolder.push_back(entry.path().string());
        if (failed) {
            error = path + ": cannot be read";
            return false;
        }
        // Directory iteration has no fixed order. Sorting makes it the same on each run which
        // source counts as the earlier one in joinClips.
        std::sort(inFolder.begin(), inFolder.end());
        files.insert(files.end(), inFolder.begin(), inFolder.end());
    }
    for (const std::string& file : files) {
        SkeletonSource source;
        if (!source.parseFile(file, error)) {
            sources.clear();
            return false;
        }
        sources.push_back(std::move(source));
    }
    // Joined only as a check. The result is dropped and the sources stay separate, so a caller
    // that wants the merged clips calls joinClips again.
    std::vector<AnimationClip> joined;
    if (!joinClips(sources, joined, error)) {
        sources.clear();
        return false;
    }
    return true;
}

// The first source with a clip number gives a copy of its whole clip, name included; later ones
// add only their tracks. If one source turns bones 1 and 2 in clip 1200 and another bone 3, the
// result is one clip 1200 with three tracks. On failure clips is left empty.
bool SkeletonSource::joinClips(const std::vector<SkeletonSource>& sources, std::vector<AnimationClip>& clips,
                               std::string& error)
{
    clips.clear();
    // Compares in list order. The four-iterator form of std::equal also gives false when the
    // counts differ.
    const auto sameMarkers = [](const AnimationClip& a, const AnimationClip& b) {
        return std::equal(a.markers.begin(), a.markers.end(), b.markers.begin(), b.markers.end(),
                          [](const AnimationMarker& m, const AnimationMarker& n) {
                              return m.time == n.time && m.id == n.id && m.parameter == n.parameter;
                          });
    };
    for (const SkeletonSource& source : sources)
        for (const AnimationClip& clip : source.clips) {
            const auto earlier = std::find_if(clips.begin(), clips.end(), [&](const AnimationClip& c) {
                return c.animationId == clip.animationId;
            });
            if (earlier == clips.end()) {
                clips.push_back(clip);
                continue;
            }
            const std::string at = source.path + ": clip " + std::to_string(clip.animationId);
            if (earlier->getFrameCount() != clip.getFrameCount() || earlier->getFrameRate() != clip.getFrameRate() ||
                !sameMarkers(*earlier, clip)) {
                clips.clear();
                error = at + " is in an earlier source too, with other frames, rate or markers";
                return false;
            }
            for (const AnimationTrack& track : clip.tracks) {
                if (std::find(earlier->trackIds.begin(), earlier->trackIds.end(), track.id) != earlier->trackIds.end()) {
                    clips.clear();
                    error = at + " turns bone " + std::to_string(track.id) + " in an earlier source too";
                    return false;
                }
                // The id and the track are added together, so that trackIds and tracks keep
                // matching positions.
                earlier->trackIds.push_back(track.id);
                earlier->tracks.push_back(track);
            }
        }
    return true;
}

// Writes this object's own clips and does no joining. The archive is built under a temporary name
// and renamed when complete, so a failed write leaves an existing anim.flx as it was.
bool SkeletonSource::writeAnimations(const std::string& gameFolder, std::string& failedPath) const
{
    const std::string path = gameFolder + "/static/anim.flx";
    const std::string temporary = path + ".tmp";
    std::error_code ignored;
    // Clears what an interrupted run may have left, so old entries do not end up in the new
    // archive. A missing file is no error here.
    std::filesystem::remove(temporary, ignored);
    bool ok;
    {
        FlexFile archive;
        ok = archive.open(temporary.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, ArchiveEntries, 1);
        for (const AnimationClip& clip : clips) {
            if (!ok)
                break;
            // A clip goes to the entry of its own number, whatever its position in clips. Anything
            // but the full byte count from writeEntry counts as failure and ends the loop.
            const std::vector<std::uint8_t> bytes = AnimationWriter::write(clip);
            ok = archive.writeEntry(clip.animationId, bytes.data(), static_cast<std::int32_t>(bytes.size()),
                                    AllocAtEnd) == static_cast<std::int32_t>(bytes.size());
        }
        // Closed before the rename, since Windows may refuse to rename a file that is still open.
        if (archive.isOpen())
            archive.close();
    }
    std::error_code error;
    if (ok)
        std::filesystem::rename(temporary, path, error);
    // Reached for a failed open, write or rename alike. The caller is given the final path, not
    // the temporary one.
    if (!ok || error) {
        std::filesystem::remove(temporary, ignored);
        failedPath = path;
        return false;
    }
    return true;
}
