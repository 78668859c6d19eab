/*
 * Holds the program-wide hooks, options and module list behind free functions, so that the code
 * that sets them and the code that uses them meet only here. A hook left unset has a fallback: no
 * display, the text {} or no call.
 */
#include "platform/engine/Program.h"

namespace platform {
namespace {

std::function<std::unique_ptr<Display>()>& DisplayFactory() {
    static std::function<std::unique_ptr<Display>()> f;
    return f;
}

std::function<std::string()>& ReportWriter() {
    static std::function<std::string()> w;
    return w;
}

std::function<void(Engine&)>& FrameObserver() {
    static std::function<void(Engine&)> f;
    return f;
}

AppOptions& Current() {
    static AppOptions o;
    return o;
}

}  // namespace

// Built on the first call, because AXE_APP_MODULE adds to this list while static variables are
// being initialised, in an order the language does not fix between source files.
std::vector<AppModuleFactory>& AppModuleFactories() {
    static std::vector<AppModuleFactory> f;
    return f;
}

void SetDisplayFactory(std::function<std::unique_ptr<Display>()> factory) { DisplayFactory() = std::move(factory); }
bool HasDisplayFactory() { return bool(DisplayFactory()); }
std::unique_ptr<Display> MakeDisplay() { return DisplayFactory() ? DisplayFactory()() : nullptr; }
void SetReportWriter(std::function<std::string()> writer) { ReportWriter() = std::move(writer); }
std::string CurrentReportText() { return ReportWriter() ? ReportWriter()() : std::string("{}"); }
void SetFrameObserver(std::function<void(Engine&)> observer) { FrameObserver() = std::move(observer); }
void ObserveFrame(Engine& engine) {
    if (FrameObserver()) FrameObserver()(engine);
}
const AppOptions& CurrentAppOptions() { return Current(); }
void SetCurrentAppOptions(const AppOptions& options) { Current() = options; }

}  // namespace platform
