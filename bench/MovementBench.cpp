// Movement steps for 500 characters walking over rolling terrain: one frame runs every controller.

#include "core/ProcessTable.h"
#include "motion/movement/QOMovementCon.h"
#include "tests/support/NullMovementBody.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// 500 movement controllers walk over a floor computed from sines, driven by a clock that the
// benchmark itself advances. Each controller asks its body for the floor and reads the time
// through benchTick, so a run depends on neither a loaded map nor the real clock. The tick source
// must be set before the controllers run and is cleared afterwards.
std::uint32_t now = 1000;
std::uint32_t benchTick() { return now; }

// Gentle hills: slopes well under the slide angle, rises within a step.
class HillBody : public NullMovementBody {
public:
    explicit HillBody(const Vector3& start) : start_(start) {}
    bool inFastArea() const override { return true; }
    bool isSolid() const override { return true; }
    // Stays at the start point however far the controller walks, which lets the end of the
    // benchmark measure the distance covered.
    Vector3 position() const override { return start_; }
    void cylinder(float& r, float& h) const override
    {
        r = 20.0f;
        h = 100.0f;
    }
    void setCollisionPosition(const Vector3&, bool, bool) override {}
    // The height is a sum of two sine waves, and dx and dy are its exact derivatives: 40 * 0.002 =
    // 0.08 and 40 * 0.003 = 0.12. Change an amplitude or frequency and these must follow. The
    // slope cannot exceed about 0.144.
    float findFloor(const Vector3& p, float& slope, Vector3& normal, std::uint32_t& flags) override
    {
        const float h = 40.0f * std::sin(p.x * 0.002f) + 40.0f * std::sin(p.y * 0.003f);
        const float dx = 0.08f * std::cos(p.x * 0.002f);
        const float dy = 0.12f * std::cos(p.y * 0.003f);
        slope = std::sqrt(dx * dx + dy * dy);
        normal = Vector3(-dx, -dy, 1.0f);
        normal.normalize();
        flags = 0;
        return h;
    }
    void moveModel(const Vector3& p) override { model_ = p; }

private:
    Vector3 start_;
    Vector3 model_;
};

void MovementSteps500(benchmark::State& state)
{
    initProcessTable();
    processTable().setRegistrationEnabled(false);
    QOMovementCon::setTickSource(&benchTick);
    // Declared before the movers so that it is destroyed after them, as each mover holds a plain
    // pointer to its body.
    std::vector<std::unique_ptr<HillBody>> bodies;
    std::vector<std::unique_ptr<QOMovementCon>> movers;
    for (int n = 0; n < 500; ++n) {
        const Vector3 at(static_cast<float>(n % 25) * 400.0f, static_cast<float>(n / 25) * 400.0f, 0.0f);
        bodies.push_back(std::make_unique<HillBody>(at));
        auto con = std::make_unique<QOMovementCon>();
        con->setDefaultTravelAnimations();
        con->setItem(bodies.back().get());
        con->setYaw(static_cast<float>(n) * 0.37f);
        movers.push_back(std::move(con));
    }
    for (auto _ : state) {
        // Advanced once per frame, so all 500 controllers see the same time.
        now += 16;
        for (auto& con : movers) {
            // A new walk is queued only when the queue has run empty, which keeps every controller
            // busy without piling up moves.
            if (con->queuedCount() == 0)
                con->moveForward(-1, con->getYaw() > 3.0f ? 1 : 0);
            con->run();
        }
    }
    float moved = 0.0f;
    // Straight-line distance from the start, ignoring height, so a curved path counts for less
    // than its length.
    for (std::size_t n = 0; n < movers.size(); ++n)
        moved += (movers[n]->getPositionRef() - bodies[n]->position()).lengthXY();
    state.counters["mean_distance"] = moved / static_cast<float>(movers.size());
    QOMovementCon::setTickSource(nullptr);
    initProcessTable();
}

} // namespace

BENCHMARK(MovementSteps500)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
