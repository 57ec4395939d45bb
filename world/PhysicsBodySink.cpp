#include "world/PhysicsBodySink.h"

#include "scene/Element.h"
#include "world/Item.h"

PhysicsBodySink::Hooks PhysicsBodySink::hooks_;

void PhysicsBodySink::attachItemBody(Item* item, Element* element)
{
    if (!element || !item || element->collisionBody || !hooks_.createItemBody)
        return;
    if (item->flags() & Item::flagSolid)
        createBody(item, element);
}

void PhysicsBodySink::createBody(Item* item, Element* element)
{
    if (element && item && !element->collisionBody && hooks_.createItemBody)
        element->collisionBody = hooks_.createItemBody(item, element);
}

void PhysicsBodySink::elementMoved(Element* element)
{
    if (element && element->collisionBody && hooks_.bodyMoved)
        hooks_.bodyMoved(element->collisionBody);
}

void PhysicsBodySink::removeWithEvents(Element* element)
{
    if (!element || !element->collisionBody || !hooks_.removeBody)
        return;
    void* body = element->collisionBody;
    element->collisionBody = nullptr;
    hooks_.removeBody(body, true);
}

void PhysicsBodySink::contactPass(Element* element)
{
    if (element && element->collisionBody && hooks_.contactPass)
        hooks_.contactPass(element->collisionBody);
}

void PhysicsBodySink::assignRegion(Element* element)
{
    if (element && element->collisionBody && hooks_.assignRegion)
        hooks_.assignRegion(element->collisionBody);
}
