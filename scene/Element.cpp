#include "scene/Element.h"

#include "scene/ElementInstance.h"

#include "core/BackgroundLoader.h"
#include "core/CrashBox.h"

namespace {

Element::HeaderReader headerReader = nullptr;
Element::BodyRemover bodyRemover = nullptr;

} // namespace

Element::Element() = default;

Element::~Element()
{
    if (collisionBody && bodyRemover)
        bodyRemover(collisionBody);
    if (drawList)
        drawList->remove(this);
}

void Element::setRoot(std::unique_ptr<ElementInstance> root)
{
    root_ = std::move(root);
    currentNode = 0;
    for (ElementInstance* node : nodeList())
        node->element = this;
}

std::vector<ElementInstance*> Element::nodeList() const
{
    std::vector<ElementInstance*> nodes;
    std::vector<ElementInstance*> pending;
    if (root_)
        pending.push_back(root_.get());
    while (!pending.empty()) {
        ElementInstance* node = pending.back();
        pending.pop_back();
        nodes.push_back(node);
        const auto& children = node->children();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(child->get());
    }
    return nodes;
}

void Element::updateTransforms()
{
    if (!nodesStale)
        return;
    nodesStale = false;
    if (!root_)
        return;
    Matrix34 pose = orientation_.toMatrix();
    pose.scale(scale_.x, scale_.y, scale_.z);
    pose.setTranslation(position_);
    struct Walk {
        static void run(ElementInstance& node, const Matrix34& parent)
        {
            Matrix34 local = node.getOrientation().toMatrix();
            local.setTranslation(node.getPosition());
            Matrix34::multiply(parent, local, node.world);
            for (auto& child : node.children())
                run(*child, node.world);
        }
    };
    Walk::run(*root_, pose);
}

void Element::setBodyRemover(BodyRemover remover)
{
    bodyRemover = remover;
}

bool Element::readHeader(int appearance, Header& header)
{
    return headerReader && headerReader(appearance, header);
}

void Element::setHeaderReader(HeaderReader reader)
{
    headerReader = reader;
}

Element* buildAppearanceElement(int)
{
    return nullptr;
}

Element* getAppearanceElement(int appearanceId)
{
    if (appearanceId < 0 || appearanceId >= 8000)
        appearanceId = 0;
    Element* element = nullptr;
    BackgroundLoader::buildInstanceNow(&element, appearanceId);
    if (!element && loaderB && appearanceId != 0) {
        logMessage("Appearance %d\n", appearanceId);
        BackgroundLoader::buildInstanceNow(&element, 0);
    }
    return element;
}
