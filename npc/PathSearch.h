#pragma once
// A small grid search laid along the line from a start to a goal: at most 15 rows across the line
// and at least 10 columns along it, one cell probed (one ground probe) per search step. The open
// list is a sorted singly linked list inside the cell array. A found (or partial) path is marked
// in the cells and walked as waypoints from the start cell to the goal cell.

#include "core/Vector3.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class PathWalker;
class QOMovementCon;

class PathSearch {
public:
    // Cell flags.
    static constexpr std::uint32_t CellStart = 0x1;
    static constexpr std::uint32_t FromRowAfter = 0x2;     // reached from the cell at row + 1
    static constexpr std::uint32_t FromRowBefore = 0x4;    // from row - 1
    static constexpr std::uint32_t FromColumnAfter = 0x8;  // from column + 1
    static constexpr std::uint32_t FromColumnBefore = 0x10;// from column - 1
    static constexpr std::uint32_t FromMask = 0x1e;
    static constexpr std::uint32_t CellGoal = 0x20;
    static constexpr std::uint32_t CellProbed = 0x40;
    static constexpr std::uint32_t CellPassable = 0x80;
    // Bits 8-10: the direction to the next waypoint (1 row + 1, 2 row - 1, 3 column + 1, 4 column - 1).
    static constexpr int pathShift = 8;
    static constexpr std::uint32_t PathMask = 0x700;

    static constexpr int maxRows = 15;
    static constexpr int minColumns = 10;
    // Longer grids are not searched (a walk that long steers straight).
    static constexpr int maxColumns = 4096;
    static constexpr std::size_t cellBytes = 40;
    static constexpr float maxStep = 64.0f;

    struct Cell {
        std::int32_t column = 0;
        std::int32_t row = 0;
        std::uint32_t flags = 0;
        std::int32_t g = 0;
        std::int32_t f = 0;
        std::int32_t h = 0;
        Vector3 point;
        // Index of the next cell of the open list, -1 for none.
        std::int32_t next = -1;
    };

    // Null when the grid cannot be laid: a cell size of 0 (and no shape radius), start equal to
    // goal, a grid longer than maxColumns, or non-finite points. The search is built even when
    // start and goal fall in one cell (sameCell() tells; callers drop it).
    static std::unique_ptr<PathSearch> create(const Vector3& start, const Vector3& goal, PathWalker* walker,
                                              float cellSize, const QOMovementCon& controller);
    // For load.
    PathSearch() = default;

    // Runs up to n steps: false when the open list ran empty (the search failed), true while it
    // goes on or once it is done.
    bool runSearch(int n);
    bool done() const { return done_ != 0; }
    bool sameCell() const { return startColumn_ == goalColumn_ && startRow_ == goalRow_; }
    // Marks the path from cell back to the start in the cells; the start becomes the waypoint.
    void backtrack(int cell);
    // Moves the waypoint one cell along the path and gives its point; false at the goal cell.
    bool nextWaypoint(Vector3& point);
    // The current waypoint's point; false without one.
    bool waypointPoint(Vector3& point) const;
    // The point of the waypoint count cells along the path from the current one, which stays;
    // false when the path ends before it.
    bool waypointAfter(int count, Vector3& point) const;
    // Makes the path cell nearest to at (horizontally) the waypoint.
    void pickNearestWaypoint(const Vector3& at);
    // Makes the best cell the goal and marks the path to it; false without a best cell or when
    // it is the start cell.
    bool useBestAsGoal();
    // The best cell's point; false without one.
    bool bestPoint(Vector3& point) const;

    int width() const { return width_; }
    int height() const { return height_; }
    int startColumn() const { return startColumn_; }
    int startRow() const { return startRow_; }
    int goalColumn() const { return goalColumn_; }
    int goalRow() const { return goalRow_; }
    float step() const { return step_; }
    // The goal point the grid was laid toward.
    const Vector3& goal() const { return goal_; }
    float cellSize() const { return cellSize_; }
    const Cell& cell(int column, int row) const { return cells_[static_cast<std::size_t>(index(column, row))]; }
    int best() const { return best_; }
    int waypoint() const { return waypoint_; }
    void setWalker(PathWalker* walker) { walker_ = walker; }

    // The record: fields, then the cells with their links as byte offsets plus one (0 none).
    bool save(std::FILE* file) const;
    // False for a short record, a grid outside the bounds, a start or goal outside it, a link
    // that is not a cell of the array, or non-finite numbers.
    bool load(std::FILE* file);

private:
    int index(int column, int row) const { return row * width_ + column; }
    bool inside(int column, int row) const { return column >= 0 && row >= 0 && column < width_ && row < height_; }
    int cellCount() const { return width_ * height_; }
    int distanceToGoal(int column, int row) const;
    Vector3 pointOf(int column, int row) const;
    // The neighbour that the path direction of c leads to, or -1.
    int pathNext(int c) const;
    void probe(Cell& c);

    Vector3 start_, goal_, xAxis_, yAxis_, origin_;
    float stepHeight_ = 0.0f;
    float slopeLimit_ = 0.0f;
    std::int32_t startColumn_ = 0, startRow_ = 0, goalColumn_ = 0, goalRow_ = 0;
    float cellSize_ = 0.0f;
    std::int32_t width_ = 0, height_ = 0;
    std::int32_t done_ = 0;
    std::vector<Cell> cells_;
    std::int32_t open_ = -1;
    std::int32_t waypoint_ = -1;
    float step_ = 0.0f;
    std::int32_t best_ = -1;
    PathWalker* walker_ = nullptr;
};
