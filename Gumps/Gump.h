#pragma once
// The base of every on-screen interface element. For now it carries only the global input grab:
// while a gump holds it, the world is frozen and the game view only moves the pointer.

class Gump {
public:
    Gump();
    virtual ~Gump();

    // Takes the global input grab for this gump; releaseInput gives it up when this gump holds it.
    void grabInput();
    void releaseInput();

    // The gump that holds the input grab, or null.
    static Gump* grabbingGump();

private:
    static Gump* grabbing_;
};
