// Keeps what a player reads in view: finds, for labels drawn in the world (a count over a head, a
// badge over a ship), the smallest move on the screen that puts each one wholly inside the screen's
// safe area, off the screen widgets that must stay clear (the HUD), and off the labels of higher
// priority placed before it. Works in screen pixels; knows nothing of scenes.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Screen.h"
#include "platform/ui/UiGeometry.h"

namespace platform::ui {

struct LabelRequest {
    Rect rect;         // where the label would be drawn, screen pixels
    int priority = 0;  // a label keeps off the labels of higher priority; equal ones may overlap
};

// Storage kept between calls, so that placing the labels of every frame allocates nothing once warm.
struct LabelScratch {
    std::vector<Rect> grown, obstacles;
    std::vector<Vec2> frontier, next;
};

// The move (pixels) of one rectangle: inside `safe` (centred on an axis where it is larger than
// `safe`) and, where that can be had, `gap` pixels away from every obstacle. Of the moves found,
// the shortest; when no placement clears every obstacle, the move into `safe` alone.
Vec2 FitRect(const Rect& rect, const Rect& safe, const std::vector<Rect>& obstacles, float gap);
Vec2 FitRect(const Rect& rect, const Rect& safe, const std::vector<Rect>& obstacles, float gap, LabelScratch& scratch);

// Moves for `labels` in the order given (put the important ones first): each one keeps off
// `keepClear` and off the placed rectangles of the labels before it that have a higher priority.
std::vector<Vec2> PlaceLabels(const std::vector<LabelRequest>& labels, const Rect& safe,
                              const std::vector<Rect>& keepClear, float gap);
// The same into `out` (replaced).
void PlaceLabels(const std::vector<LabelRequest>& labels, const Rect& safe, const std::vector<Rect>& keepClear, float gap,
                 std::vector<Vec2>& out, LabelScratch& scratch);

// The safe area of a screen: its rectangle less its insets (a status bar, a notch: pixels from each
// edge) and a margin of 2.5 % of its shorter side.
Rect SafeArea(int width, int height, const ScreenInsets& insets = {});

}  // namespace platform::ui
