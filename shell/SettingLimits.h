#pragma once
// Settings of options.ini that the game can use only within a range. A value outside it is
// replaced, and the value taken in its place is logged.

class SettingLimits {
public:
    // value moved into [low, high].
    static int clamped(const char* key, int value, int low, int high);
    // value when it lies in [low, high], else fallback.
    static int orFallback(const char* key, int value, int low, int high, int fallback);
};
