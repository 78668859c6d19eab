/*
 * Searches for short screen moves that bring labels into the safe area and off obstacles.
 * PlaceLabels takes the requests in order, gathers the keep-clear rectangles and the moved
 * rectangles of earlier, higher-priority labels, and hands them to FitRect one label at a time.
 * FitRect runs a breadth-first search over candidate moves, each measured from the label's
 * original rectangle. Both work in the caller's LabelScratch, so two calls must not share one at
 * the same time.
 */
#include "platform/ui/LabelPlacer.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {
namespace {

Rect Moved(const Rect& r, Vec2 d) { return Rect{r.x + d.x, r.y + d.y, r.width, r.height}; }

Rect Grown(const Rect& r, float by) { return Rect{r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

// Strict overlap: rectangles that only touch do not cover each other.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

// The move d that keeps r + d inside `safe`, as close to `d` as possible.
Vec2 ClampInto(const Rect& r, const Rect& safe, Vec2 d) {
    // The bounds cross when the rectangle is larger than `safe`, where std::clamp is undefined;
    // their midpoint centres it. Safe 0..100 and label 20..140 give lo -20, hi -40, so a move of
    // -30 to -10..110.
    auto axis = [](float lo, float hi, float v) { return lo > hi ? 0.5f * (lo + hi) : std::clamp(v, lo, hi); };
    return {axis(safe.xMin() - r.xMin(), safe.xMax() - r.xMax(), d.x), axis(safe.yMin() - r.yMin(), safe.yMax() - r.yMax(), d.y)};
}

bool Finite(const Rect& r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height); }

}  // namespace

Vec2 FitRect(const Rect& rect, const Rect& safe, const std::vector<Rect>& obstacles, float gap) {
    LabelScratch scratch;
    return FitRect(rect, safe, obstacles, gap, scratch);
}

Vec2 FitRect(const Rect& rect, const Rect& safe, const std::vector<Rect>& obstacles, float gap, LabelScratch& scratch) {
    if (!Finite(rect) || !Finite(safe)) return Vec2(0);
    std::vector<Rect>& grown = scratch.grown;
    grown.clear();
    // Growing the obstacles by `gap` lets the plain overlap test enforce the spacing.
    for (const Rect& o : obstacles)
        if (Finite(o) && o.width > 0 && o.height > 0) grown.push_back(Grown(o, gap));
    auto firstHit = [&](Vec2 d) {
        const Rect at = Moved(rect, d);
        for (size_t i = 0; i < grown.size(); ++i)
            if (Overlaps(at, grown[i])) return static_cast<int>(i);
        return -1;
    };

    const Vec2 inside = ClampInto(rect, safe, Vec2(0));
    // Moves out of the obstacle in the way, one side at a time, a few obstacles deep: enough for a
    // label squeezed between the HUD, the screen's edge and another label.
    std::vector<Vec2>& frontier = scratch.frontier;
    std::vector<Vec2>& next = scratch.next;
    frontier.assign(1, inside);
    bool found = false;
    Vec2 best{0};
    float bestLen = 0;
    for (int depth = 0; depth < 4 && !frontier.empty(); ++depth) {
        next.clear();
        for (Vec2 d : frontier) {
            const float len = glm::length(d);
            // A move no shorter than the best one cannot win, so its branch ends before the
            // obstacle test.
            if (found && len >= bestLen) continue;
            const int hit = firstHit(d);
            if (hit < 0) {
                found = true;
                best = d;
                bestLen = len;
                continue;
            }
            const Rect& o = grown[static_cast<size_t>(hit)];
            // Each escape replaces one axis of the move and keeps the other. A label at x 10..30
            // against a grown obstacle at 20..50 gets -10 or 40, which leaves the edges touching,
            // and that counts as clear.
            const Vec2 escapes[4] = {{o.xMin() - rect.xMax(), d.y}, {o.xMax() - rect.xMin(), d.y},
                                     {d.x, o.yMin() - rect.yMax()}, {d.x, o.yMax() - rect.yMin()}};
            for (Vec2 e : escapes) {
                // Clamping may push the label back onto the obstacle; the depth limit ends such
                // loops, after rounds of at most 1, 4, 16 and 64 candidates.
                Vec2 c = ClampInto(rect, safe, e);
                if (!found || glm::length(c) < bestLen) next.push_back(c);
            }
        }
        frontier.swap(next);
    }
    return found ? best : inside;
}

std::vector<Vec2> PlaceLabels(const std::vector<LabelRequest>& labels, const Rect& safe, const std::vector<Rect>& keepClear,
                              float gap) {
    std::vector<Vec2> out;
    LabelScratch scratch;
    PlaceLabels(labels, safe, keepClear, gap, out, scratch);
    return out;
}

void PlaceLabels(const std::vector<LabelRequest>& labels, const Rect& safe, const std::vector<Rect>& keepClear, float gap,
                 std::vector<Vec2>& out, LabelScratch& scratch) {
    out.clear();
    std::vector<Rect>& obstacles = scratch.obstacles;
    for (size_t i = 0; i < labels.size(); ++i) {
        obstacles.assign(keepClear.begin(), keepClear.end());
        for (size_t j = 0; j < i; ++j)
            if (labels[j].priority > labels[i].priority) obstacles.push_back(Moved(labels[j].rect, out[j]));
        // `obstacles` lives in the same scratch, so FitRect must leave that member alone.
        out.push_back(FitRect(labels[i].rect, safe, obstacles, gap, scratch));
    }
}

Rect SafeArea(int width, int height, const ScreenInsets& insets) {
    const float m = 0.025f * static_cast<float>(std::max(0, std::min(width, height)));
    const float x = insets.left + m, y = insets.bottom + m;
    return Rect{x, y, std::max(0.0f, width - insets.right - m - x), std::max(0.0f, height - insets.top - m - y)};
}

}  // namespace platform::ui
