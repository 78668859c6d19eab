// Reading done between frames. In the browser the page's thread is the game's: a scene or a level's
// layout read in the middle of a frame holds the page (its touches, its drawing) for as long as the
// reading takes. There the frame loop switches this queue on and runs each queued job in a task of
// its own, the browser's work between them, before the game's next frame; so the start reads its
// files in steps. Elsewhere the queue stays off, nothing is ever queued, and every file is read
// where it is first needed, in the same frame as always.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform::read_ahead {

// On: Queue keeps jobs for RunOne. Off (the default): Queue drops them, and the queue is emptied.
void SetEnabled(bool on);
bool Enabled();
// Called when a job is queued while none waited (the browser's loop asks for a task then).
void SetWake(std::function<void()> wake);

// A job for a later step (dropped while the queue is off).
void Queue(std::function<void()> job);
// Reads the resource `path` of `kind` into the resource cache in a later step (see Resources).
void QueueResource(std::string kind, std::string_view path);

// Runs the oldest queued job; false when none was waiting.
bool RunOne();
size_t Pending();

}  // namespace platform::read_ahead
