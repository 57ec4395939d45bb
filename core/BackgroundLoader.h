#pragma once
// A background loader thread. Loader A reads meshes into the block pool for the mesh cache;
// loader B builds elements. For now a loader is its thread and its wake-up event: it starts at
// construction, sleeps until woken, and stops on request; requests come with the mesh cache.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class BackgroundLoader {
public:
    enum class Kind { Meshes, Elements };

    // memorySize: the mesh cache's block pool size in bytes (loader A); 0 for loader B.
    BackgroundLoader(Kind kind, std::uint32_t memorySize);
    ~BackgroundLoader();
    BackgroundLoader(const BackgroundLoader&) = delete;
    BackgroundLoader& operator=(const BackgroundLoader&) = delete;

    // The per-frame service from the main thread: renews the budget of non-urgent requests.
    void beginFrame(std::uint32_t budget);
    std::uint32_t frameBudget() const { return budget_.load(); }

    // Ends the thread and waits for it; safe to call twice.
    void stop();
    void wake();

    Kind kind() const { return kind_; }
    std::uint32_t memorySize() const { return memorySize_; }
    bool running() const { return thread_.joinable(); }

private:
    void threadMain();

    Kind kind_;
    std::uint32_t memorySize_;
    std::mutex mutex_;
    std::condition_variable wakeEvent_;
    bool stopRequested_ = false;
    bool woken_ = false;
    std::atomic<std::uint32_t> budget_{0};
    std::thread thread_;
};

extern BackgroundLoader* loaderA;
extern BackgroundLoader* loaderB;
