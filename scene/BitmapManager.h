#pragma once
// The bitmap manager reads stored bitmaps, their frames and mip levels from a bitmap archive, keeps
// the BitmapInfo of every id (archive ids 0-7999 from the info archive, in-memory ids 8000-9023
// from their bitmaps) and hands out the in-memory texture ids. A released id waits in the released
// list until the texture caches have evicted it and flushed the list.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "render/BitmapInfo.h"
#include "render/TextureBitmapSource.h"

class FlexFile;
struct BitmapFrameHeader;
struct BitmapHeader;

class BitmapManager : public BitmapInfoSource, public TextureBitmapSource {
public:
    static constexpr int archiveIdCount = 8000;
    static constexpr int firstMemoryTextureId = 8000;
    static constexpr int memoryTextureIdCount = 1024;
    static constexpr int reservedTextureId = 9023;

    // bitmapPath: the bitmap archive; infoPath: its info archive. Read-only, the infos are loaded
    // at once and the bitmap archive opens on the first read. Writable (the game set-up allows
    // writing data), both archives open for reading and writing at once (a missing bitmap archive
    // is made with 8000 empty entries); a missing info archive is not made and leaves the info
    // cache clear.
    BitmapManager(std::string bitmapPath, std::string infoPath, bool writable = false);
    ~BitmapManager() override;
    BitmapManager(const BitmapManager&) = delete;
    BitmapManager& operator=(const BitmapManager&) = delete;

    const std::string& bitmapPath() const { return bitmapPath_; }
    const std::string& infoPath() const { return infoPath_; }

    // Clears the info cache and copies every 48-byte entry 0..7999 of the info archive into it;
    // a missing archive leaves it clear, one that cannot be opened is also logged. A writable
    // manager keeps the info archive open for reading and writing.
    void loadInfos(const std::string& infoPath);
    bool infosLoaded() const { return infosLoaded_; }
    // Reports (FileProblems) each of the two archives that is there but cannot be used; the bitmap
    // archive is opened for that when no read has opened it yet. Meant for the manager in use.
    void reportUnusableArchives();
    bool isWritable() const { return writable_; }
    // The open archives of a writable manager (the info archive only when it existed); null
    // otherwise.
    FlexFile* writableBitmapArchive() { return writable_ ? archive_.get() : nullptr; }
    FlexFile* writableInfoArchive() { return writable_ ? infoArchive_.get() : nullptr; }

    // The id's info record; null when out of range or not valid.
    const BitmapInfo* getInfo(int id) const override;
    int frameCount(int id) const;

    // A copy of the whole stored bitmap of an id: the bytes registered under an in-memory id, or
    // the bitmap archive's entry (a missing or empty entry reads entry 0); empty when there is none.
    std::vector<std::uint8_t> readBitmap(int id);
    // A copy of one frame (a frame at or beyond the frame count reads frame 0); empty when there is
    // none or its row table points outside it.
    std::vector<std::uint8_t> readFrame(int id, int frame) override;
    // A copy of the frame's texels from mip level `level` to its end; empty when nothing remains.
    std::vector<std::uint8_t> readFrameMip(int id, int frame, int level) override;
    // In-memory ids only: the stored frame from mip level `level` to its end; empty otherwise.
    std::span<const std::uint8_t> getMipLevel(int id, int frame, int level) override;
    // readFrame without the compressed case.
    std::vector<std::uint8_t> readFrameRaw(int id, int frame);
    // The 16-byte header and the frame's 20-byte header; false for a missing entry, a free
    // in-memory id or a frame that cannot be read.
    bool readHeaders(int id, int frame, BitmapHeader& header, BitmapFrameHeader& frameHeader);
    // Fills the info of an id up to 9023 from a bitmap and one of its frame headers.
    void setInfo(int id, std::span<const std::uint8_t> bitmap, const BitmapFrameHeader& frameHeader);
    // True when the archive entry of the id is empty or missing.
    bool isEntryEmpty(int id);

    // The texture-relevant part of the id's info; null when not valid.
    const TextureSourceInfo* getInfo(int id) override;

    // Frees every in-memory texture id, drops the bitmaps stored under them and empties the
    // released list; id 9023 stays reserved.
    void resetTextureIds();
    bool isTextureIdInUse(int id) const;

    // A free in-memory texture id, now in use, and in word the value that goes with it until it is
    // released (a new one at every allocation). -1 when every id is in use, logged as
    // "Out of in memory texture ids!". Released ids are not handed out before the next flush.
    int allocTextureId(std::uint32_t& word);
    // Drops the bitmap and queues the id for the caches; nothing when the id is not in use with
    // that word.
    void releaseTextureId(int id, std::uint32_t word);
    // Stores the bitmap under the id (the manager owns it from now on) and fills the id's info from
    // its header and first frame, with mip levels 0; nothing when the id is not in use with that word.
    void setMemoryBitmap(int id, std::uint32_t word, std::vector<std::uint8_t> bytes);
    // The bytes stored under the id; null when the id is not in use or has none.
    const std::vector<std::uint8_t>* getMemoryBitmap(int id) const;

    bool getReleasedIds(std::vector<int>& ids) override;
    // Frees the released ids and clears their info; the number freed.
    int flushReleasedIds() override;

    // An 8-bit bitmap converted to 16-bit 1-5-5-5 through the game palette, and a 5-6-5 one to
    // 1-5-5-5; empty when the bitmap cannot be read or there is no game palette.
    static std::vector<std::uint8_t> convertTo1555(std::span<const std::uint8_t> bitmap);
    static std::vector<std::uint8_t> convert565To1555(std::span<const std::uint8_t> bitmap);

    // In-memory texture ids in use over every manager.
    static int texturesInUse();

private:
    enum class Slot : std::uint8_t { Free, InUse, Released };
    struct MemoryTexture {
        Slot state = Slot::Free;
        std::uint32_t word = 0;
        std::vector<std::uint8_t> bitmap;
    };
    MemoryTexture* slotInUse(int id, std::uint32_t word);
    FlexFile* archive();
    // The archive entry of id, or entry 0 when it is missing or empty; empty when neither exists.
    std::vector<std::uint8_t> readEntry(int id, bool reportFallback);
    // The frame of a compressed archive bitmap from the DirectX back end; empty without one.
    static std::vector<std::uint8_t> compressedFrame(int id, int frame);
    std::vector<std::uint8_t> compressedBitmap(int id, const BitmapInfo& info);
    bool isCompressedArchiveId(int id) const;

    std::unique_ptr<FlexFile> archive_;   // read-only: opened on the first read
    bool archiveTried_ = false;
    std::string archiveRefusal_;          // why the bitmap archive was refused, when it was
    bool infoFailed_ = false;             // the info archive is there and did not open
    std::string infoRefusal_;
    std::unique_ptr<FlexFile> infoArchive_; // writable managers only
    bool writable_ = false;
    std::string bitmapPath_;
    std::string infoPath_;
    bool infosLoaded_ = false;
    std::vector<BitmapInfo> infos_;
    std::vector<TextureSourceInfo> textureInfos_;
    std::array<MemoryTexture, memoryTextureIdCount> textures_{};
    std::vector<int> released_;
    std::uint32_t nextWord_ = 1;
};

// The bitmap manager of the chosen texture set; null until the game set-up creates the managers.
extern BitmapManager* currentBitmapManager;
