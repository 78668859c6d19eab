// Moments when the program may be stopped soon: the window lost focus, was minimised or hidden, the
// application went to the background, or the program was asked to quit (SDL's terminate event,
// SIGTERM, SIGINT). What must be kept is then saved by the main loop at the top of its next frame,
// through AppModule::Save; a quit also ends the loop. Signal handlers only set a flag.
#pragma once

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
// The signal that asked the program to quit, or 0.
int QuitSignal();
// Forgets a quit signal (tests, and the start of a run).
void ClearQuitSignal();

}  // namespace platform::lifecycle
