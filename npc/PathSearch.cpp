/*
 * Searches a grid laid along the line from start to goal for a way the walker can take, and hands
 * it out as waypoints. create lays the grid and opens the start cell; runSearch takes cells from a
 * sorted list linked through their next indices, probing the ground as it goes, and can be called
 * again to continue. Reaching the goal, or settling for the best cell with useBestAsGoal, makes
 * backtrack turn the links toward the start into directions toward the end. The waypoint functions
 * follow those directions, so they have a path only after that.
 */
#include "npc/PathSearch.h"

#include "core/SaveFields.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/PathWalker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

using namespace savefields;

namespace {

// Heights of cells a walker that touches what it watches may cross.
constexpr float unboundHeight = 32767.0f;
// Only written to the save record; load reads the word and drops it.
constexpr float fiveDegrees = 5.0f * std::numbers::pi_v<float> / 180.0f;

// The neighbour offsets in visiting order, with the bit the neighbour gets and the path
// direction from the current cell to it.
struct Neighbour {
    // The bit in from points back at the cell the neighbour was reached from: a step to the row
    // before carries FromRowAfter.
    int dc, dr;
    std::uint32_t from;
    std::uint32_t direction;
};
// The step toward the goal's end of the grid comes last. runSearch puts a new cell in front of
// equal ones, so the later of two equal neighbours is tried first.
constexpr Neighbour neighbours[4] = {
    {0, -1, PathSearch::FromRowAfter, 2},
    {0, 1, PathSearch::FromRowBefore, 1},
    {-1, 0, PathSearch::FromColumnAfter, 4},
    {1, 0, PathSearch::FromColumnBefore, 3},
};

// Adds 1 to the byte offset so that cell 0 becomes 1 and stays distinct from 0, which means none.
std::int32_t cellReference(std::int32_t index)
{
    return index < 0 ? 0 : index * static_cast<std::int32_t>(PathSearch::cellBytes) + 1;
}

// A stored reference back to an index: false unless it is 0 or the start of a cell below count.
bool cellIndex(std::int32_t value, int count, std::int32_t& index)
{
    if (value == 0) {
        index = -1;
        return true;
    }
    // Widened to 64 bits so that subtracting 1 from the lowest 32-bit value cannot overflow.
    const std::int64_t offset = static_cast<std::int64_t>(value) - 1;
    if (offset < 0 || offset % static_cast<std::int64_t>(PathSearch::cellBytes) != 0)
        return false;
    const std::int64_t i = offset / static_cast<std::int64_t>(PathSearch::cellBytes);
    if (i >= count)
        return false;
    index = static_cast<std::int32_t>(i);
    return true;
}

} // namespace

// Returns null when start and goal coincide, when the cell size is not positive and finite, or
// when the grid would exceed maxColumns. The caller keeps ownership of the walker.
std::unique_ptr<PathSearch> PathSearch::create(const Vector3& start, const Vector3& goal, PathWalker* walker,
                                               float cellSize, const QOMovementCon& controller)
{
    if (cellSize == 0.0f && walker)
        cellSize = walker->shapeRadius();
    const Vector3 along = goal - start;
    const float dist = along.length();
    // Written as negated comparisons so that NaN is refused as well.
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize) || !(dist > 0.0f) || !std::isfinite(dist))
        return nullptr;
    const float step = std::min(cellSize * std::numbers::sqrt2_v<float>, maxStep);
    // Leaves about a quarter of the distance as margin behind the start and beyond the goal. With
    // a distance of 100 and a step of 10, startColumn is floor(1 + 2.5) = 3 and n is 10, so the
    // goal gets column 13 and the grid 10 + 2 x 3 = 16 columns.
    const double startColumn = std::floor(1.0 + dist / (4.0 * step));
    const double n = std::floor(dist / step + 0.5);
    // Compared as doubles before the casts below; a huge quotient would not fit into 32 bits.
    if (n + 2.0 * startColumn > maxColumns)
        return nullptr;

    auto s = std::make_unique<PathSearch>();
    s->walker_ = walker;
    s->start_ = start;
    s->goal_ = goal;
    s->cellSize_ = cellSize;
    s->step_ = step;
    s->stepHeight_ = controller.getScale() * controller.stepHeight();
    s->slopeLimit_ = controller.slopeLimit();
    // One column is one step along the line, including its rise or fall. The cross product with
    // the vertical keeps the rows horizontal: for a goal along +x they advance along -y.
    s->xAxis_ = along * (step / dist);
    s->yAxis_ = s->xAxis_.cross(Vector3(0.0f, 0.0f, 1.0f));
    s->startColumn_ = static_cast<std::int32_t>(startColumn);
    s->goalColumn_ = s->startColumn_ + static_cast<std::int32_t>(n);
    s->width_ = static_cast<std::int32_t>(n) + 2 * s->startColumn_;
    // A short grid is widened on both sides; when the missing number is odd, the extra column
    // falls beyond the goal.
    if (s->width_ < minColumns) {
        const int widen = (minColumns - s->width_) / 2;
        s->startColumn_ += widen;
        s->goalColumn_ += widen;
        s->width_ = minColumns;
    }
    s->height_ = std::min(s->width_, maxRows);
    s->startRow_ = s->goalRow_ = s->height_ / 2;
    // The position of cell (0, 0), chosen so that the start cell lies exactly on start. The goal
    // cell is a whole number of steps away and can miss the goal by up to half a step: at distance
    // 104 and step 10 it lies 4 short.
    s->origin_ = start - s->xAxis_ * static_cast<float>(s->startColumn_) - s->yAxis_ * static_cast<float>(s->startRow_);
    s->cells_.resize(static_cast<std::size_t>(s->cellCount()));
    for (int row = 0; row < s->height_; ++row)
        for (int column = 0; column < s->width_; ++column) {
            Cell& c = s->cells_[static_cast<std::size_t>(s->index(column, row))];
            c.column = column;
            c.row = row;
        }
    // With less than half a step between them, start and goal share a cell. Nothing is marked or
    // opened then, and pickNearestWaypoint returns at once for want of a CellStart.
    if (!s->sameCell()) {
        Cell& first = s->cells_[static_cast<std::size_t>(s->index(s->startColumn_, s->startRow_))];
        // Counts as probed and passable from the outset, so the search can leave the start
        // whatever the ground there is like.
        first.flags = CellStart | CellProbed | CellPassable;
        first.point = s->pointOf(s->startColumn_, s->startRow_);
        first.point.z = start.z;
        first.h = first.f = s->distanceToGoal(s->startColumn_, s->startRow_);
        Cell& last = s->cells_[static_cast<std::size_t>(s->index(s->goalColumn_, s->goalRow_))];
        // The goal cell is never probed: runSearch ends as soon as it meets this flag on a
        // neighbour.
        last.flags = CellGoal;
        last.point = s->pointOf(s->goalColumn_, s->goalRow_);
        last.point.z = goal.z;
        s->open_ = s->index(s->startColumn_, s->startRow_);
    }
    return s;
}

// Counts columns plus rows, since the search moves only in those four directions at a cost of 1
// each: 10 columns and 2 rows away gives 12.
int PathSearch::distanceToGoal(int column, int row) const
{
    return std::abs(goalColumn_ - column) + std::abs(goalRow_ - row);
}

Vector3 PathSearch::pointOf(int column, int row) const
{
    return origin_ + xAxis_ * static_cast<float>(column) + yAxis_ * static_cast<float>(row);
}

// On entry the cell's z is the height of the cell it was reached from, so the height test measures
// the step between the two. Touching the watched object overrides a failed test and sets the
// height to unboundHeight; cells reached from there inherit that height and so pass, as a rule,
// only by touching it too.
void PathSearch::probe(Cell& c)
{
    c.flags |= CellProbed;
    float height = 0.0f;
    float slope = 0.0f;
    const bool ground = walker_ && walker_->probe(c.point, cellSize_, height, slope);
    bool passable = ground && std::fabs(c.point.z - height) < stepHeight_ && slope <= slopeLimit_;
    if (!passable && walker_ && walker_->touchesWatched()) {
        passable = true;
        height = unboundHeight;
    }
    // Without ground the inherited height stays.
    if (ground || passable)
        c.point.z = height;
    if (passable)
        c.flags |= CellPassable;
}

// Expands up to n cells. Returns false only when it finds the list empty with no path made; true
// means either a finished path or steps used up, so the caller has to look at done_ to tell them
// apart.
bool PathSearch::runSearch(int n)
{
    for (int stepIndex = 0; stepIndex < n && !done_; ++stepIndex) {
        if (open_ < 0)
            return false;
        const int current = open_;
        Cell& c = cells_[static_cast<std::size_t>(current)];
        if (!(c.flags & CellProbed))
            probe(c);
        if (c.flags & CellPassable) {
            // Keeps the passable cell nearest the goal for useBestAsGoal; on a tie the earlier one
            // stays.
            if (best_ < 0 || c.h < cells_[static_cast<std::size_t>(best_)].h)
                best_ = current;
            for (const Neighbour& nb : neighbours) {
                const int column = c.column + nb.dc;
                const int row = c.row + nb.dr;
                if (!inside(column, row))
                    continue;
                const int ni = index(column, row);
                Cell& other = cells_[static_cast<std::size_t>(ni)];
                if (other.flags & CellGoal) {
                    other.flags |= nb.from;
                    backtrack(ni);
                    open_ = -1;
                    done_ = 1;
                    return true;
                }
                // A nonzero flag word means the cell was reached before. Each cell thus enters the
                // list at most once, and its first link back stands even if a shorter way turns up
                // later.
                if (other.flags != 0)
                    continue;
                other.flags = nb.from;
                other.point = pointOf(column, row);
                // Lends the cell its predecessor's height, which probe compares with the ground.
                other.point.z = c.point.z;
                other.g = c.g + 1;
                other.h = distanceToGoal(column, row);
                other.f = other.g + other.h;
                // After the current cell, before the first entry whose f or h is not smaller.
                int before = current;
                // The guard ends the walk even if a loaded list runs in a circle.
                int guard = cellCount();
                while (guard-- > 0) {
                    const int next = cells_[static_cast<std::size_t>(before)].next;
                    if (next < 0)
                        break;
                    const Cell& e = cells_[static_cast<std::size_t>(next)];
                    // Either value can stop the walk, so a cell nearer the goal may overtake one
                    // with a smaller f. Behind an entry with f 10 and h 8, a new cell with f 12
                    // and h 9 passes on, while one with f 12 and h 6 goes in front.
                    if (e.f >= other.f || e.h >= other.h)
                        break;
                    before = next;
                }
                other.next = cells_[static_cast<std::size_t>(before)].next;
                cells_[static_cast<std::size_t>(before)].next = ni;
            }
        }
        // Read only after the neighbours are linked in behind the current cell; taken earlier, it
        // would skip them. A cell that is not passable just drops out here.
        open_ = cells_[static_cast<std::size_t>(current)].next;
    }
    return true;
}

// Follows the From bits from the end cell to the start and writes into each predecessor the
// direction that leads forward again. A cell reached by a step to the next column, for instance,
// gives its predecessor direction 3, which pathNext reads as column + 1. waypoint_ is set only
// when the start is reached; a broken chain leaves it alone.
void PathSearch::backtrack(int from)
{
    int c = from;
    for (int guard = cellCount(); guard > 0 && c >= 0; --guard) {
        const Cell& cell = cells_[static_cast<std::size_t>(c)];
        if (cell.flags & CellStart) {
            waypoint_ = c;
            return;
        }
        int column = cell.column;
        int row = cell.row;
        std::uint32_t direction = 0;
        switch (cell.flags & FromMask) {
        case FromRowAfter: row += 1; direction = 2; break;
        case FromRowBefore: row -= 1; direction = 1; break;
        case FromColumnAfter: column += 1; direction = 4; break;
        case FromColumnBefore: column -= 1; direction = 3; break;
        default: return;
        }
        if (!inside(column, row))
            return;
        c = index(column, row);
        Cell& parent = cells_[static_cast<std::size_t>(c)];
        parent.flags = (parent.flags & ~PathMask) | (direction << pathShift);
    }
}

// A cell off the path has no direction and gives -1. The bounds check matters for loaded cells,
// whose flag words load does not examine.
int PathSearch::pathNext(int c) const
{
    const Cell& cell = cells_[static_cast<std::size_t>(c)];
    int column = cell.column;
    int row = cell.row;
    switch ((cell.flags & PathMask) >> pathShift) {
    case 1: row += 1; break;
    case 2: row -= 1; break;
    case 3: column += 1; break;
    case 4: column -= 1; break;
    default: return -1;
    }
    return inside(column, row) ? index(column, row) : -1;
}

// After backtrack the waypoint is the start cell, so the first call gives the cell after it. At
// the end of the path it returns false and changes neither the waypoint nor point.
bool PathSearch::nextWaypoint(Vector3& point)
{
    if (waypoint_ < 0 || (cells_[static_cast<std::size_t>(waypoint_)].flags & CellGoal))
        return false;
    const int next = pathNext(waypoint_);
    if (next < 0)
        return false;
    waypoint_ = next;
    point = cells_[static_cast<std::size_t>(next)].point;
    return true;
}

bool PathSearch::waypointPoint(Vector3& point) const
{
    if (waypoint_ < 0)
        return false;
    point = cells_[static_cast<std::size_t>(waypoint_)].point;
    return true;
}

// Looks ahead without moving the waypoint: count 0 gives the current one, and false means the path
// ends sooner.
bool PathSearch::waypointAfter(int count, Vector3& point) const
{
    int c = waypoint_;
    for (; c >= 0 && count > 0; --count)
        c = (cells_[static_cast<std::size_t>(c)].flags & CellGoal) ? -1 : pathNext(c);
    if (c < 0)
        return false;
    point = cells_[static_cast<std::size_t>(c)].point;
    return true;
}

// Walks the whole path from the start and compares horizontal distances only, so the waypoint may
// move back as well as forward. Of equally near cells the earlier one wins.
void PathSearch::pickNearestWaypoint(const Vector3& at)
{
    int c = index(startColumn_, startRow_);
    if (!(cells_[static_cast<std::size_t>(c)].flags & CellStart))
        return;
    int nearest = c;
    float nearestSq = 3.4e38f;
    for (int guard = cellCount(); guard > 0 && c >= 0; --guard) {
        const Vector3 d = cells_[static_cast<std::size_t>(c)].point - at;
        const float sq = d.x * d.x + d.y * d.y;
        if (sq < nearestSq) {
            nearestSq = sq;
            nearest = c;
        }
        if (cells_[static_cast<std::size_t>(c)].flags & CellGoal)
            break;
        c = pathNext(c);
    }
    waypoint_ = nearest;
}

// Refuses when the best cell is the start itself, as there would be nowhere to walk. Otherwise the
// cell's new CellGoal flag ends the path there, and done_ keeps runSearch from searching on.
bool PathSearch::useBestAsGoal()
{
    if (best_ < 0 || (cells_[static_cast<std::size_t>(best_)].flags & CellStart))
        return false;
    cells_[static_cast<std::size_t>(best_)].flags |= CellGoal;
    backtrack(best_);
    done_ = 1;
    open_ = -1;
    return true;
}

bool PathSearch::bestPoint(Vector3& point) const
{
    if (best_ < 0)
        return false;
    point = cells_[static_cast<std::size_t>(best_)].point;
    return true;
}

// The step height goes out twice, and load keeps the first copy. The walker is not part of the
// record.
bool PathSearch::save(std::FILE* file) const
{
    bool ok = writeVector(file, start_) && writeVector(file, goal_) && writeVector(file, xAxis_)
        && writeVector(file, yAxis_) && writeVector(file, origin_) && writeFloat(file, stepHeight_)
        && writeFloat(file, slopeLimit_) && writeFloat(file, stepHeight_) && writeFloat(file, fiveDegrees)
        && writeInt(file, startColumn_) && writeInt(file, startRow_) && writeInt(file, goalColumn_)
        && writeInt(file, goalRow_) && writeFloat(file, cellSize_) && writeZeros(file, 1) && writeInt(file, width_)
        && writeInt(file, height_) && writeInt(file, done_) && writeZeros(file, 1);
    for (const Cell& c : cells_) {
        if (!ok)
            return false;
        ok = writeInt(file, c.column) && writeInt(file, c.row) && writeWord(file, c.flags) && writeInt(file, c.g)
            && writeInt(file, c.f) && writeInt(file, c.h) && writeVector(file, c.point)
            && writeInt(file, cellReference(c.next));
    }
    return ok && writeInt(file, cellReference(open_)) && writeInt(file, cellReference(waypoint_))
        && writeFloat(file, step_) && writeZeros(file, 1) && writeInt(file, cellReference(best_));
}

// Fills a separate search and moves it over this one at the end, so a damaged record leaves this
// object as it was.
bool PathSearch::load(std::FILE* file)
{
    PathSearch s;
    float secondStep = 0.0f;
    float slopeConstant = 0.0f;
    if (!(readVector(file, s.start_) && readVector(file, s.goal_) && readVector(file, s.xAxis_)
          && readVector(file, s.yAxis_) && readVector(file, s.origin_) && readFloat(file, s.stepHeight_)
          && readFloat(file, s.slopeLimit_) && readFloat(file, secondStep) && readFloat(file, slopeConstant)
          && readInt(file, s.startColumn_) && readInt(file, s.startRow_) && readInt(file, s.goalColumn_)
          && readInt(file, s.goalRow_) && readFloat(file, s.cellSize_) && skipWords(file, 1)
          && readInt(file, s.width_) && readInt(file, s.height_) && readInt(file, s.done_) && skipWords(file, 1)))
        return false;
    // The size limits come before the resize, so a damaged record cannot ask for a huge grid, and
    // the start and goal must lie inside it.
    if (s.width_ < minColumns || s.width_ > maxColumns || s.height_ < 1 || s.height_ > maxRows
        || !s.inside(s.startColumn_, s.startRow_) || !s.inside(s.goalColumn_, s.goalRow_)
        || !isFinite(s.start_) || !isFinite(s.goal_) || !isFinite(s.xAxis_) || !isFinite(s.yAxis_)
        || !isFinite(s.origin_) || !std::isfinite(s.stepHeight_) || !std::isfinite(s.slopeLimit_)
        || !std::isfinite(s.cellSize_))
        return false;
    const int count = s.cellCount();
    s.cells_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Cell& c = s.cells_[static_cast<std::size_t>(i)];
        std::int32_t next = 0;
        if (!(readInt(file, c.column) && readInt(file, c.row) && readWord(file, c.flags) && readInt(file, c.g)
              && readInt(file, c.f) && readInt(file, c.h) && readVector(file, c.point) && readInt(file, next))
            || !cellIndex(next, count, c.next) || !isFinite(c.point))
            return false;
        // Where a cell lies follows from its place in the array.
        c.column = i % s.width_;
        c.row = i / s.width_;
    }
    std::int32_t open = 0, waypoint = 0, best = 0;
    if (!(readInt(file, open) && readInt(file, waypoint) && readFloat(file, s.step_) && skipWords(file, 1)
          && readInt(file, best))
        || !cellIndex(open, count, s.open_) || !cellIndex(waypoint, count, s.waypoint_) || !cellIndex(best, count, s.best_)
        || !std::isfinite(s.step_))
        return false;
    // The move below replaces every member, so the walker has to be carried over first.
    s.walker_ = walker_;
    *this = std::move(s);
    return true;
}
