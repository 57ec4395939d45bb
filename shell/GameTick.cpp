#include "shell/GameTick.h"

#include <thread>

#include "platform/win/Time.h"
#include "shell/GameApp.h"

GameTick* gameTick = nullptr;
std::uint32_t lastTickCount = 0;

GameTick::GameTick()
{
    setName("GameTick");
    procType = 0;
    setRunMask(127);
    frameTimes_.fill(66);
    lastStamp_ = win::timeGetTime();
    gameTick = this;
}

GameTick::~GameTick()
{
    if (gameTick == this)
        gameTick = nullptr;
}

void GameTick::terminate()
{
    if (gameTick == this)
        gameTick = nullptr;
    Process::terminate();
}

void GameTick::run()
{
    if (!gameApp)
        return;
    // Pace the game to the system tick; yield the thread while it has not moved.
    std::uint32_t now = win::getTickCount();
    while (now == lastTickCount) {
        std::this_thread::yield();
        now = win::getTickCount();
    }
    lastTickCount = now;
    if (lastFrameTime_ == 0)
        lastFrameTime_ = 1;
    gameApp->tick(static_cast<std::uint32_t>(lastFrameTime_));

    const std::uint32_t stamp = win::timeGetTime();
    lastFrameTime_ = static_cast<std::int32_t>(stamp - lastStamp_);
    lastStamp_ = stamp;
    frameTimes_[ringIndex_] = lastFrameTime_;
    ringIndex_ = (ringIndex_ + 1) % frameTimes_.size();
}
