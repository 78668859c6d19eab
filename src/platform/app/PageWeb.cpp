// What the browser's page asks of the program: the state report (window.axeReport() in the page,
// the same JSON text that --report writes).
#include <emscripten/emscripten.h>

#include <string>

#include "platform/app/App.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* axe_report() {
    static std::string text;
    text = platform::CurrentReportText();
    return text.c_str();
}
