#pragma once
// Starts the framework as the game does and leaves the queue empty around each test.

#include <gtest/gtest.h>

#include "core/window/Framework.h"
#include "core/window/KRVApplication.h"
#include "platform/win/MessageQueue.h"

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        moviePlaying = 0;
        initFramework(nullptr, 1, 0x4000, 4096, 0, -1);
        drain();
    }
    void TearDown() override
    {
        moviePlaying = 0;
        drain();
        shutdownFramework();
    }
    // Handles every queued message; a quit message is dropped.
    static void drain()
    {
        win::MSG m;
        while (win::peekMessage(&m, nullptr, 0, 0, win::PM_REMOVE))
            win::dispatchMessage(&m);
    }
};
