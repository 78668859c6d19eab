// What the browser's page asks of the program: the state report (window.axeReport() in the page,
// the same JSON text that --report writes).
#include <emscripten/emscripten.h>

#include <string>

#include "platform/app/App.h"
#include "platform/core/Screen.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* axe_report() {
    static std::string text;
    text = platform::CurrentReportText();
    return text.c_str();
}

// The game's screen as the page sees it: {"width", "height", "insets": [top, right, bottom, left]}
// in drawing-buffer pixels (window.axeScreen() in the page).
extern "C" EMSCRIPTEN_KEEPALIVE const char* axe_screen() {
    static std::string text;
    const platform::ScreenInsets& in = platform::Screen::insets();
    auto n = [](float v) { return std::to_string(static_cast<int>(v + 0.5f)); };
    text = "{\"width\": " + std::to_string(platform::Screen::width()) + ", \"height\": " +
           std::to_string(platform::Screen::height()) + ", \"insets\": [" + n(in.top) + ", " + n(in.right) + ", " +
           n(in.bottom) + ", " + n(in.left) + "]}";
    return text.c_str();
}
