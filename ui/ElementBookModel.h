#pragma once
// A book model made from a scene element shown in camera space (the interface scene): its
// materials addressed by the texture numbers they were loaded with, so that a material keeps its
// identity whatever page it shows, and the pick of a screen point through its triangles. It owns
// the element; the game places it in the world view's interface scene.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/BookModel.h"
#include "ui/BookPicker.h"

class Element;
class QOAnimCon;
struct Material;

class ElementBookModel : public BookModel {
public:
    // Material flag set whenever a material's texture is exchanged.
    static constexpr std::uint32_t TextureChanged = 0x20;

    // The view's screen centre and focal lengths (window pixels), read at each pick.
    struct Projection {
        float centreX = 0.0f;
        float centreY = 0.0f;
        float focalX = 1.0f;
        float focalY = 1.0f;
    };

    // controller: the element's animation controller (the element owns it), null for none.
    ElementBookModel(std::unique_ptr<Element> element, std::function<Projection()> projection,
                     QOAnimCon* controller = nullptr);
    ~ElementBookModel() override;

    void replaceTexture(int number, int id) override;
    void restoreTexture(int id) override;
    bool pick(int x, int y, BookPick& hit) override;
    bool hasAnimation() const override { return controller_ != nullptr; }
    // The clip at speed, its contact markers reporting through callback entry 22 and its end
    // through entry 23.
    void playAnimation(int animation, float speed) override;
    void stopAnimation(int animation) override;
    void stepAnimation() override;

    // Loaded texture numbers of every material, node after node in flat order.
    std::vector<int> loadedTextures() const;
    // The element's triangles in camera space, with their corners' texture coordinates and the
    // loaded texture number of their material; the element is brought up to date first.
    std::vector<BookTriangle> triangles() const;
    Element* element() const { return element_.get(); }

private:
    struct LoadedMaterial {
        Material* material;
        std::uint16_t loaded;
    };
    std::unique_ptr<Element> element_;
    std::function<Projection()> projection_;
    QOAnimCon* controller_;
    std::vector<LoadedMaterial> materials_;
};
