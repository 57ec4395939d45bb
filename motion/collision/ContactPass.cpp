/*
 * Walks the object's contact list once, updating flags, dropping finished records and queuing
 * reports, and sends the queue only afterwards. No report therefore goes out while the list is
 * being walked. The queue holds item handles, so a report whose item has gone by then is skipped.
 */
#include "motion/collision/ContactPass.h"

#include <vector>

#include "motion/collision/CollisionObject.h"
#include "world/ItemHandle.h"
#include "world/UsecodeEventSink.h"

namespace {

constexpr int KindEnded = 0;
constexpr int KindBegan = 1;
constexpr int KindFlagged = 2;

struct PendingContact {
    ItemHandle first;
    ItemHandle second;
    int value;
    int kind;
};

} // namespace

void runContactPass(CollisionObject& object, bool loading)
{
    Item* own = object.root->item;
    if (!own)
        return;
    std::vector<PendingContact> pending;
    for (ContactRecord* c = object.contacts; c;) {
        // Read first, because removeContact below may take c out of the list.
        ContactRecord* next = c->next;
        ItemHandle self(own);
        ItemHandle other(c->item.get() == own ? nullptr : c->item.get());
        const bool oneWay = c->flags & ContactRecord::FlagOverlapBox;
        // Tested before touching: a swept record is dropped even if the touch goes on, and both
        // directions are reported even while loading.
        if (c->flags & ContactRecord::FlagSwept) {
            pending.push_back({other, self, c->value, KindFlagged});
            pending.push_back({self, other, c->value, KindFlagged});
            object.removeContact(c);
        } else if (c->flags & ContactRecord::FlagTouching) {
            if (!(c->flags & ContactRecord::FlagAnnounced)) {
                c->flags |= ContactRecord::FlagAnnounced;
                if (!loading) {
                    pending.push_back({other, self, c->value, KindBegan});
                    // An overlap box touch is reported only with the other item first.
                    if (!oneWay)
                        pending.push_back({self, other, c->value, KindBegan});
                }
            }
        } else {
            if ((c->flags & ContactRecord::FlagAnnounced) && !loading) {
                pending.push_back({other, self, c->value, KindEnded});
                if (!oneWay)
                    pending.push_back({self, other, c->value, KindEnded});
            }
            object.removeContact(c);
        }
        c = next;
    }
    // If records A and B both began, in that order, the calls are self-B, B-self, self-A, A-self.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        if (Item* first = it->first.get())
            if (Item* second = it->second.get())
                UsecodeEventSink::sendContact(first, second, it->value, it->kind);
}
