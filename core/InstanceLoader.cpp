/*
 * Runs the thread that takes requests from the queue's head and builds elements with the
 * registered builder. The thread sleeps on wakeEvent, then works until the head is absent, out of
 * budget or still waiting for its mesh; such a head also holds back those behind it. The queue is
 * read and changed under lock, while building happens outside it.
 */
#include "core/InstanceLoader.h"

#include "core/detail/InstanceRequest.h"

namespace {
std::atomic<ElementBuildFn> elementBuilder{nullptr};
}

InstanceLoader::InstanceLoader(int budgetPerFrame) : BackgroundLoader(budgetPerFrame)
{
}

InstanceLoader::~InstanceLoader()
{
    // The thread runs this class's threadMain, so it must end while this part of the object still
    // exists.
    stopThread();
}

void InstanceLoader::setBuilder(ElementBuildFn build)
{
    elementBuilder = build;
}

DList* InstanceLoader::makeControlRequest(bool stop, Event* done)
{
    auto* request = new InstanceRequest;
    request->action = stop ? InstanceRequest::Action::Stop : InstanceRequest::Action::Flush;
    request->doneEvent = done;
    // Urgent requests pass even when the frame's budget is used up. threadMain deletes the request
    // once it is handled.
    request->urgent = true;
    return request;
}

void InstanceLoader::threadMain()
{
    for (;;) {
        wakeEvent.wait();
        for (;;) {
            InstanceRequest* request = nullptr;
            {
                std::lock_guard guard(lock);
                auto* head = static_cast<InstanceRequest*>(queue.head());
                if (!head || (!head->urgent && budget_ == 0)) {
                    // Reset under the lock, together with the look at the queue, so that the next
                    // wait really sleeps.
                    wakeEvent.reset();
                } else if (head->meshPending != 0) {
                    // Loader A lowers meshPending before it sets the event: look again after the
                    // reset so that a completion in between is not lost.
                    wakeEvent.reset();
                    if (head->meshPending == 0)
                        request = head;
                } else {
                    request = head;
                }
                if (request)
                    queue.remove(request);
            }
            if (!request)
                break;
            // A stop needs a doneEvent, and ends the thread without handling what is still queued.
            if (request->action == InstanceRequest::Action::Stop) {
                request->doneEvent->set();
                delete request;
                return;
            }
            // A target that is already filled is not built again and costs no budget, but its
            // counter and event are still served.
            if (request->action == InstanceRequest::Action::Build && request->target && !*request->target) {
                // A negative budget is never lowered and never blocks, so it sets no limit.
                if (!request->urgent && budget_ > 0)
                    --budget_;
                // Read once, so that the test and the call use the same builder even if setBuilder
                // runs in between.
                ElementBuildFn build = elementBuilder;
                *request->target = build ? build(request->appearanceId) : nullptr;
            }
            if (request->counter) {
                std::lock_guard guard(lock);
                --*request->counter;
            }
            if (request->doneEvent)
                request->doneEvent->set();
            delete request;
        }
    }
}
