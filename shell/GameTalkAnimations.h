#pragma once
// Gives the conversations the characters' controllers: gestures and talk idles on the animation
// controller (their ends come back through frame callback 18), the movement controller's idle test,
// heading and turns, and the items' headings.

struct TalkWorld;

void installGameTalkAnimations(TalkWorld& world);
