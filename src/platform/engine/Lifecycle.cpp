/*
 * Turns SDL events and process signals into state that the rest of the program polls or listens
 * to. AskOf and Sight::Take only judge an event; acting on the answer, through RequestSave or
 * SetForeground, is left to the caller. The signal number is written by a signal handler, while
 * the save flag, the foreground flag and the listeners are plain variables without a lock and
 * belong to one thread.
 */
#include "platform/engine/Lifecycle.h"

#include <SDL.h>

#include <csignal>
#include <map>

namespace platform::lifecycle {
namespace {

// A handler can interrupt the program at any point, so it touches nothing but this flag, whose
// type the language allows a handler to write.
volatile std::sig_atomic_t quitSignal = 0;
bool saveRequested = false;

constexpr int kSignals[] = {SIGTERM, SIGINT};
// Filled in the order of kSignals: previous[0] belongs to SIGTERM, previous[1] to SIGINT.
struct sigaction previous[2];
bool installed = false;

void OnQuitSignal(int signal) { quitSignal = signal; }

}  // namespace

Ask AskOf(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: return Ask::Quit;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
        case SDL_APP_LOWMEMORY: return Ask::Save;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: return Ask::Save;
                default: return Ask::Nothing;
            }
        default: return Ask::Nothing;
    }
}

namespace {
bool foreground = true;
std::map<int, ForegroundListener>& Listeners() {
    static std::map<int, ForegroundListener> l;
    return l;
}
int nextListener = 1;
}  // namespace

bool InForeground() { return foreground; }

void SetForeground(bool on) {
    if (foreground == on) return;
    foreground = on;
    auto listeners = Listeners();  // a listener may add or remove listeners
    for (auto& [id, l] : listeners)
        if (l) l(on);
}

int AddForegroundListener(ForegroundListener listener) {
    Listeners()[nextListener] = std::move(listener);
    return nextListener++;
}

void RemoveForegroundListener(int id) { Listeners().erase(id); }

// An event changes at most one of the three flags, and all three must hold. Minimised, then focus
// gained: shown_ is still false, so the answer stays false until a restored or shown event.
bool Sight::Take(const SDL_Event& e) {
    switch (e.type) {
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND: front_ = false; break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND: front_ = true; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: shown_ = false; break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN: shown_ = true; break;
                case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
                default: break;
            }
            break;
        default: break;
    }
    return InFront();
}

void RequestSave() { saveRequested = true; }

bool TakeSaveRequest() {
    bool r = saveRequested;
    saveRequested = false;
    return r;
}

void InstallSignalHandlers() {
    // A second pass would store OnQuitSignal itself in previous, and the earlier handlers would be
    // lost.
    if (installed) return;
    struct sigaction sa {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    // Lets system calls that a signal interrupts resume, where the system supports it, instead of
    // failing with EINTR.
    sa.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &sa, &previous[i]);
    installed = true;
}

void RestoreSignalHandlers() {
    if (!installed) return;
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &previous[i], nullptr);
    installed = false;
}

int QuitSignal() { return quitSignal; }
void ClearQuitSignal() { quitSignal = 0; }

}  // namespace platform::lifecycle
