#pragma once
// The animation file manager over anim.flx. For now it opens no archive and holds no animations.

class AnimFileManager {
public:
    AnimFileManager();
    ~AnimFileManager();
    AnimFileManager(const AnimFileManager&) = delete;
    AnimFileManager& operator=(const AnimFileManager&) = delete;
};

// Published by the constructor; null while none exists.
extern AnimFileManager* animFileManager;
