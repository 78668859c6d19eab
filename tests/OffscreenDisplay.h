// An offscreen GL display for tests that draw: opened once per test suite at a fixed size.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Program.h"
#include "platform/render/GlDisplay.h"

// Opens the display of `width` x `height` pixels into `display` unless it is open already;
// `error` says why when it cannot open.
inline void OpenOffscreen(std::unique_ptr<platform::GlDisplay>& display, int width, int height, std::string& error) {
    if (display) return;
    platform::AppOptions o;
    o.width = width;
    o.height = height;
    o.sizeGiven = true;
    display = std::make_unique<platform::GlDisplay>();
    if (!display->Open(o, true, error)) display.reset();
}
