#include "core/BackgroundLoader.h"

BackgroundLoader* loaderA = nullptr;
BackgroundLoader* loaderB = nullptr;

BackgroundLoader::BackgroundLoader(Kind kind, std::uint32_t memorySize)
    : kind_(kind), memorySize_(memorySize), thread_(&BackgroundLoader::threadMain, this)
{
}

BackgroundLoader::~BackgroundLoader()
{
    stop();
}

void BackgroundLoader::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wakeEvent_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void BackgroundLoader::beginFrame(std::uint32_t budget)
{
    budget_.store(budget);
}

void BackgroundLoader::wake()
{
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wakeEvent_.notify_all();
}

void BackgroundLoader::threadMain()
{
    std::unique_lock lock(mutex_);
    while (!stopRequested_) {
        wakeEvent_.wait(lock, [this] { return stopRequested_ || woken_; });
        woken_ = false;
    }
}
