#pragma once
// The one application object of the framework: exit code, system metrics and the message pump.

#include <cstdint>

#include "platform/win/WinTypes.h"

// Positions in KRVApplication::systemMetrics.
enum KRVMetric : int {
    MetricMouseButtons, MetricCxBorder, MetricCyBorder, MetricCxCursor, MetricCyCursor, MetricCxDlgFrame,
    MetricCyDlgFrame, MetricCxDoubleClick, MetricCyDoubleClick, MetricCxFrame, MetricCyFrame, MetricCxFullScreen,
    MetricCyFullScreen, MetricCxHScroll, MetricCyHScroll, MetricCxHThumb, MetricCxIcon, MetricCyIcon,
    MetricCxIconSpacing, MetricCyIconSpacing, MetricCxMin, MetricCyMin, MetricCxMinTrack, MetricCyMinTrack,
    MetricCxScreen, MetricCyScreen, MetricCxSize, MetricCySize, MetricCxVScroll, MetricCyVScroll, MetricCyVThumb,
    MetricCyCaption, MetricCyKanjiWindow, MetricCyMenu, MetricDbcsEnabled, MetricMenuDropAlignment,
    MetricMousePresent, MetricPenWindows, MetricShowSounds, MetricSwapButton, MetricCount
};

class KRVApplication {
public:
    // Runs before main: touches no platform facility. The metrics are read by initFramework.
    KRVApplication();
    KRVApplication(const KRVApplication&) = delete;
    KRVApplication& operator=(const KRVApplication&) = delete;

    // Fills systemMetrics from the platform.
    void readSystemMetrics();

    // One step of the message loop. Without a movie playing, handles every queued message and
    // answers true once the queue is empty; while moviePlaying is set, waits for one message and
    // handles only that one. The quit message stores its code in exitCode and answers false.
    bool pumpMessages();

    std::int32_t exitCode = 0;                 // wParam of the quit message
    std::int32_t systemMetrics[MetricCount] = {};
};

extern KRVApplication theApp;
// theApp.systemMetrics, indexed by KRVMetric.
extern const std::int32_t* systemMetrics;
