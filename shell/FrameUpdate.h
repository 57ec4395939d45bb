#pragma once

// The per-frame update after the scheduler: the managers' updates in their fixed order.
void updateGame();

// The steps of one frame update, each one manager's per-frame call, and the checks that decide
// which run. The game's steps call the managers that exist; tests put fakes in their place.
struct FrameSteps {
    using Step = void (*)();
    using Check = bool (*)();

    Check moviePlaying;
    Check hasGameObject;
    // The trigger system holds the sound while a trigger script runs.
    Check soundHeldByTrigger;

    Step serviceLoaderA;
    Step serviceLoaderB;
    Step resetBuildCount;
    Step highways;
    Step activities;
    // The gumps over items follow them.
    Step itemGumps;
    Step combat;
    Step avatarControl;
    Step sound;
    Step soundEffects;
    Step frameMetrics;
    // The platforms that carry items move with their riders.
    Step movingSupports;
    Step hints;
    // Items the camera holds come to rest.
    Step settleItems;
    // A pending quick save or load.
    Step saveRequests;
    Step camera;
    Step weather;
    Step lights;
    Step render;
    // A running scripted camera steps after the frame is drawn.
    Step scriptedCamera;
    // The speed-warning icons follow the frame metrics' flags.
    Step speedWarnings;

    // The steps on the game's own managers.
    static FrameSteps game();
};

// Replaces the steps updateGame takes; answers the previous ones.
FrameSteps setFrameSteps(const FrameSteps& steps);
