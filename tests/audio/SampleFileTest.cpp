/*
 * Writes sound files byte by byte into a temporary directory and checks which of them the loaders
 * accept. The small builders nest: a format body goes into a chunk, chunks go into a RIFF file,
 * and the factory then picks a loader by the file's extension. A case breaks a single property
 * where it can, so a failure points to the rule behind it.
 */
#include "audio/archives/SampleFile.h"
#include "tests/support/TempDir.h"
#include "tools/SoundDataWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace sounddata;

// The size field counts the body alone. RIFF chunks start at even offsets, so a 3-byte body has
// size 3 and takes 4 bytes.
std::string chunk(const char* id, const std::string& body)
{
    std::string c(id, 4);
    c += u32Bytes(static_cast<std::uint32_t>(body.size())) + body;
    if (body.size() % 2)
        c.push_back('\0');
    return c;
}

// Builds the 16-byte PCM format body; for mono 16-bit at 22050 Hz the byte rate is 44100 and the
// frame size 2. A smaller size cuts the end off: 14 drops the bits per sample.
std::string format(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::size_t size = 16)
{
    std::string f;
    // The length is given because the second byte is zero and would end a plain C string.
    f += std::string("\x01\x00", 2);
    f += std::string{static_cast<char>(channels), 0};
    f += u32Bytes(rate) + u32Bytes(rate * channels * bits / 8);
    f += std::string{static_cast<char>(channels * bits / 8), 0};
    f += std::string{static_cast<char>(bits), 0};
    f.resize(size, '\0');
    return f;
}

std::string wav(const std::string& chunks)
{
    // The RIFF size covers "WAVE" and the chunks, but not the 8 bytes before them, hence the 4.
    return "RIFF" + u32Bytes(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

TEST(SampleFileTest, FactoryChoosesByExtensionIgnoringCase)
{
    EXPECT_NE(dynamic_cast<WavSampleFile*>(sampleFileFactory("A.WAV").get()), nullptr);
    // Only the last extension counts.
    EXPECT_NE(dynamic_cast<WavSampleFile*>(sampleFileFactory("x.uxa.wav").get()), nullptr);
    EXPECT_NE(dynamic_cast<UmtSampleFile*>(sampleFileFactory("m.umt").get()), nullptr);
    // An unknown extension gives null, so callers must check before they call load.
    EXPECT_EQ(sampleFileFactory("notes.txt"), nullptr);
}

TEST(SampleFileTest, WavAcceptsOnly22050Hz16Bit)
{
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
    };
    const std::string pcm = pcmBytes({1, -2, 3});
    const Case cases[] = {
        {"good.wav", wav(chunk("fmt ", format(1, 22050, 16)) + chunk("LIST", "odd") + chunk("data", pcm)), true},
        {"fast.wav", wav(chunk("fmt ", format(1, 44100, 16)) + chunk("data", pcm)), false},
        {"eight.wav", wav(chunk("fmt ", format(1, 22050, 8)) + chunk("data", pcm)), false},
        {"short-format.wav", wav(chunk("fmt ", format(1, 22050, 16, 14)) + chunk("data", pcm)), false},
        {"no-data.wav", wav(chunk("fmt ", format(2, 22050, 16))), false},
        // A data chunk that claims more than the file holds.
        {"cut.wav", wav(chunk("fmt ", format(1, 22050, 16)) + "data" + u32Bytes(100000) + pcm), false},
        // A trailing chunk that is never read, claiming more than the file holds, is walked past.
        {"long-tail.wav", wav(chunk("fmt ", format(1, 22050, 16)) + chunk("data", pcm) + "LIST" + u32Bytes(100000) + "INFO"), true},
        {"not-riff.wav", "RIFX" + std::string(40, '\0'), false},
    };
    // Every case name ends in .wav, so the factory result can be used without a null check.
    for (const Case& c : cases) {
        testsupport::writeWholeFile(dir.file(c.name), c.bytes);
        auto file = sampleFileFactory(dir.file(c.name).c_str());
        EXPECT_EQ(file->load(), c.ok) << c.name;
    }
    // In this file a 3-byte LIST chunk and its pad byte come before the data. A reader that forgot
    // the pad would look for the data chunk one byte too early.
    auto good = sampleFileFactory(dir.file("good.wav").c_str());
    ASSERT_TRUE(good->load());
    EXPECT_EQ(good->header().dataLength, 6u);
    EXPECT_EQ(std::string(good->data().begin(), good->data().end()), pcm);
}

TEST(SampleFileTest, HeaderFilesCheckFormatAndLength)
{
    testsupport::TempDir dir;
    const std::string data = pcmBytes({5, 6});
    testsupport::writeWholeFile(dir.file("a.uxa"), sampleEntry(makeHeader(3, "a", 22050, 16, 1, 0, 4), data));
    // The header claims 40 bytes and 4 follow, which makes load fail. The other rejected files
    // have a wrong rate and too few bytes for a header.
    testsupport::writeWholeFile(dir.file("b.umt"), sampleEntry(makeHeader(3, "b", 22050, 16, 1, 0, 40), data));
    testsupport::writeWholeFile(dir.file("c.uxa"), sampleEntry(makeHeader(3, "c", 11025, 16, 1, 0, 4), data));
    testsupport::writeWholeFile(dir.file("d.uxa"), "tiny");
    auto a = sampleFileFactory(dir.file("a.uxa").c_str());
    ASSERT_TRUE(a->load());
    EXPECT_EQ(a->data().size(), 4u);
    for (const char* name : {"b.umt", "c.uxa", "d.uxa"})
        EXPECT_FALSE(sampleFileFactory(dir.file(name).c_str())->load()) << name;
}

} // namespace
