#pragma once
// A sample read from a stand-alone file (".wav", ".uxa", ".umt") into a header and a heap copy of
// its data. Only 22050 Hz 16-bit samples are accepted.

#include "audio/archives/SampleHeader.h"

#include <memory>
#include <string>
#include <vector>

class MappedFile;

class SampleFile {
public:
    explicit SampleFile(const char* fileName);
    virtual ~SampleFile();
    SampleFile(const SampleFile&) = delete;
    SampleFile& operator=(const SampleFile&) = delete;

    // Maps the file, reads the sample and unmaps it again; true when the sample was read and is
    // 22050 Hz and 16 bits.
    virtual bool load() = 0;
    // Maps the whole file read-only; a file that cannot be opened or mapped is reported in a
    // message box.
    bool map();
    void unmap();

    const SampleHeader& header() const { return header_; }
    const std::vector<std::uint8_t>& data() const { return data_; }
    const std::string& fileName() const { return name_; }

protected:
    // The mapped bytes and their count while mapped.
    const std::uint8_t* view() const;
    std::uint32_t fileSize() const { return size_; }

    SampleHeader header_;
    std::vector<std::uint8_t> data_;

private:
    std::string name_;
    std::uint32_t size_ = 0;
    std::unique_ptr<MappedFile> mapping_;
};

class WavSampleFile : public SampleFile {
public:
    using SampleFile::SampleFile;
    bool load() override;
};

class UxaSampleFile : public SampleFile {
public:
    using SampleFile::SampleFile;
    bool load() override;
};

class UmtSampleFile : public UxaSampleFile {
public:
    using UxaSampleFile::UxaSampleFile;
};

// The loader for the name's extension (".wav", then ".uxa", then ".umt", case ignored), or null.
std::unique_ptr<SampleFile> sampleFileFactory(const char* fileName);
