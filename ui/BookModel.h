#pragma once
// The 3D model a journal book is shown as, seen from the book: its page materials addressed by the
// texture numbers they were loaded with, the pick of a point to a page texel, and (mode 0 only) its
// animation controller. The game makes one from the model's element; tests give a synthetic one.

struct BookPick {
    int texture = -1;  // loaded texture number of the hit material
    int u = -1;        // texel, the texture coordinate x 256 truncated
    int v = -1;
};

class BookModel {
public:
    virtual ~BookModel() = default;

    // Every material loaded with texture number `number` shows in-memory texture `id`.
    virtual void replaceTexture(int number, int id) = 0;
    // Every material showing `id` shows its loaded texture again.
    virtual void restoreTexture(int id) = 0;
    // The ray through the point (book coordinates, screen pixels) hits the model: the hit.
    virtual bool pick(int x, int y, BookPick& hit) = 0;

    // Only books in mode 0 animate.
    virtual bool hasAnimation() const = 0;
    // Plays the clip once at speed; the clip's markers report through JournalBook::onAnimationEvent
    // and its end through JournalBook::clearTurnState.
    virtual void playAnimation(int animation, float speed) = 0;
    virtual void stopAnimation(int animation) = 0;
    // One step of the controller: the scheduler does not run while a book is open.
    virtual void stepAnimation() = 0;
};
