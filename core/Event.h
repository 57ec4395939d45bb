#pragma once
// A manual-reset event: once set, every wait returns until it is reset.

#include <condition_variable>
#include <mutex>

class Event {
public:
    void set();
    void reset();
    // Blocks without a time limit until the event is set.
    void wait();
    bool isSet();

private:
    std::mutex mutex_;
    std::condition_variable signal_;
    bool set_ = false;
};
