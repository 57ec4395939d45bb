#pragma once
// The view state: the pointer mode and the scripted flag.

class ViewState {
public:
    // 0 mouse-look, 1 cursor (the hand).
    int getMode() const { return mode_; }
    // Answers the previous mode.
    int setMode(int mode)
    {
        const int previous = mode_;
        mode_ = mode;
        return previous;
    }
    // While set, nothing is reported as picked. Answers the previous flag.
    bool setScripted(bool scripted)
    {
        const bool previous = scripted_;
        scripted_ = scripted;
        return previous;
    }
    bool isScripted() const { return scripted_; }

private:
    int mode_ = 0;
    bool scripted_ = false;
};
