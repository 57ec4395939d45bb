#pragma once
// Counts the usecode events the world sends, by (item type, event, value), and runs a hook after
// each: a stand-in for usecode that answers events by changing the world.

#include <functional>
#include <map>
#include <tuple>

class Item;

class UsecodeEventLog {
public:
    // Becomes the world's event handler, with nothing counted; the handler goes with the log.
    UsecodeEventLog();
    ~UsecodeEventLog();
    UsecodeEventLog(const UsecodeEventLog&) = delete;
    UsecodeEventLog& operator=(const UsecodeEventLog&) = delete;

    using Counts = std::map<std::tuple<int, int, int>, int>;

    int count(int type, int event, int value) const;
    const Counts& received() const { return received_; }
    void clear() { received_.clear(); }

    std::function<void(Item* item, int event, int value)> hook;

private:
    static void receive(Item* item, int event, int value);

    Counts received_;
};
