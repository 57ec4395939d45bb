#include "usecode/ItemFades.h"


namespace {

std::vector<FadeRequest>& requests()
{
    static std::vector<FadeRequest> list;
    return list;
}

} // namespace

void startFadeInItem(Item* item, std::uint32_t durationMs)
{
    FadeRequest request;
    request.kind = FadeRequest::FadeIn;
    request.item = item;
    request.durationMs = durationMs;
    requests().push_back(request);
}

void startFadeOutItem(std::int32_t flags, std::uint32_t delayMs, const ItemHandle& item, std::uint32_t fadeStepMs,
                      std::uint32_t sinkDelayMs, std::uint32_t sinkStepMs)
{
    const std::int32_t effective = flags < 0 ? 3 : flags;
    requests().push_back({FadeRequest::FadeOut, item.get(), effective, delayMs, fadeStepMs, sinkDelayMs, sinkStepMs, 0, {}});
}

void startFadeOutElement(Item* item, const ElementInstance* node, std::uint32_t delayMs, std::uint32_t intervalMs)
{
    FadeRequest request;
    request.kind = FadeRequest::FadeOutElement;
    request.item = item;
    request.node = node;
    request.delayMs = delayMs;
    request.durationMs = intervalMs;
    requests().push_back(request);
}

void dropTreasure(int treasureKind, const WorldPoint& point)
{
    FadeRequest request;
    request.kind = FadeRequest::Treasure;
    request.treasureKind = treasureKind;
    request.point = point;
    requests().push_back(request);
}

const std::vector<FadeRequest>& fadeRequests()
{
    return requests();
}

void clearFadeRequests()
{
    requests().clear();
}
