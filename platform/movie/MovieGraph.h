#pragma once
// Plays one movie file the way the game's movie code expects of its filter graph: renderFile
// prepares it, run starts a decode thread that paces the frames in real time, sends the sound to
// a streaming buffer of the sound device and posts each frame's arrival (frameMessage) and each
// event (notifyMessage) to the game window; getEvent hands the events out: EC_COMPLETE when the
// movie played to its end, EC_ERRORABORT when decoding failed.

#include "platform/win/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dsound {
class SoundDevice;
}

namespace movie {

using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);
constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = static_cast<HRESULT>(0x80040265u);
constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = static_cast<HRESULT>(0x80040241u);

constexpr long EC_COMPLETE = 1;
constexpr long EC_USERABORT = 2;
constexpr long EC_ERRORABORT = 3;

// The text for a result code, as the movie player shows it.
std::string errorText(HRESULT result);

class MovieGraph {
public:
    // sound: the device the movie's sound plays on (none: silent).
    explicit MovieGraph(dsound::SoundDevice* sound);
    ~MovieGraph();
    MovieGraph(const MovieGraph&) = delete;
    MovieGraph& operator=(const MovieGraph&) = delete;

    HRESULT renderFile(const std::string& path);
    // Where events are posted: message with parameter, and frameMessage when a frame is ready.
    HRESULT setNotifyWindow(win::HWND window, win::UINT message, win::LPARAM parameter);
    void setFrameMessage(win::UINT message) { frameMessage_ = message; }
    // The band of the window the video fills; frames are scaled to its size.
    HRESULT setWindowPosition(int left, int top, int width, int height);
    HRESULT setVisible(bool visible);
    HRESULT run();
    HRESULT stop();
    // The next event without waiting; E_ABORT when there is none.
    HRESULT getEvent(long* code, long* parameter1, long* parameter2);

    // The latest frame (0x00RRGGBB, the band's size) and its number (0 before the first).
    std::uint64_t latestFrame(std::vector<std::uint32_t>* pixels, int* width, int* height) const;
    void bandPosition(int* left, int* top) const;
    bool isVisible() const { return visible_; }
    double durationSeconds() const;

private:
    struct Decoder;
    void decodeLoop();
    void pushEvent(long code);

    std::unique_ptr<Decoder> decoder_;
    dsound::SoundDevice* sound_;
    win::HWND window_ = nullptr;
    win::UINT notifyMessage_ = 0;
    win::UINT frameMessage_ = 0;
    win::LPARAM notifyParameter_ = 0;
    int left_ = 0, top_ = 0, width_ = 640, height_ = 480;
    bool visible_ = true;

    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::deque<long> events_;
    std::vector<std::uint32_t> frame_;
    std::uint64_t frameNumber_ = 0;
};

} // namespace movie
