// Moments when the program may be stopped soon: the window lost focus, was minimised or hidden, the
// application went to the background, or the program was asked to quit (SDL's terminate event,
// SIGTERM, SIGINT). What must be kept is then saved by the main loop at the top of its next frame,
// through AppModule::Save; a quit also ends the loop. Signal handlers only set a flag.
//
// Whether the game is in front of the player at all: not while its window is minimised, hidden or
// without the focus, or the application (the browser's page) is in the background. What must not go on unseen (the
// music) listens for the change.
#pragma once

#include <functional>

union SDL_Event;

namespace platform::lifecycle {

// What an SDL event asks of the program.
enum class Ask { Nothing, Save, Quit };
Ask AskOf(const SDL_Event& event);

// Asks the main loop to save at its next frame (main thread).
void RequestSave();
// True once after RequestSave.
bool TakeSaveRequest();

// SIGTERM and SIGINT set the quit flag from now on; Restore puts the earlier handlers back.
void InstallSignalHandlers();
void RestoreSignalHandlers();
// True until the program is put away; SetForeground(false) when it is, true when it is back.
// Listeners hear every change at once, on the main thread (a page put away may get no further
// frame to react in).
bool InForeground();
void SetForeground(bool on);
using ForegroundListener = std::function<void(bool inForeground)>;
int AddForegroundListener(ForegroundListener listener);
void RemoveForegroundListener(int id);
// What the events of a window and its application say about it: the game is in front of the
// player while its window is shown, has the focus and the application is not in the background.
// Each is followed on its own, so a window restored while another one has the focus stays away.
class Sight {
public:
    // Takes an SDL event in; the answer is whether the game is in front now.
    bool Take(const SDL_Event& event);
    bool InFront() const { return shown_ && focused_ && front_; }

private:
    bool shown_ = true, focused_ = true, front_ = true;
};

// The signal that asked the program to quit, or 0.
int QuitSignal();
// Forgets a quit signal (tests, and the start of a run).
void ClearQuitSignal();

}  // namespace platform::lifecycle
