// highway.dat and the saved highway block over arbitrary bytes: the network is refused or read
// with every edge's points in it, and a block is refused or loaded with every slot naming an NPC,
// an edge and a point of that edge.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "npc/HighwayManager.h"
#include "npc/NPCRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HighwayManager highways;
    highways.network().read(std::span<const std::uint8_t>(data, size), "highway.dat");
    const HighwayNetwork& network = highways.network();
    for (const HighwayEdge& edge : network.edges()) {
        if (edge.points.empty() || edge.points.back() != edge.to || network.findNode(edge.from) < 0)
            std::abort();
        for (std::uint16_t point : edge.points)
            if (network.findNode(point) < 0)
                std::abort();
    }
    // The same bytes as a saved block, against the network just read.
    if (std::FILE* file = std::tmpfile()) {
        std::fwrite(data, 1, size, file);
        std::rewind(file);
        if (highways.load(file)) {
            for (int i = 0; i < highways.slotCount(); ++i) {
                const MovingNpcSlot& slot = highways.slot(i);
                if (!getNpcRecord(slot.npc) || slot.edge < 0
                    || slot.edge >= static_cast<int>(network.edges().size()) || slot.pointIndex < 0
                    || slot.pointIndex >= static_cast<int>(network.edges()[static_cast<std::size_t>(slot.edge)].points.size()))
                    std::abort();
            }
        }
        std::fclose(file);
    }
    return 0;
}
