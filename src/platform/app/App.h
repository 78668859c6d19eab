// The program: the command line, the frame loop with a window or headless, and the run that the
// services and the game join (through platform/engine/Program.h).
//
//   axeoar [--data-dir DIR] [--resources DIR] [--level N] [--seed N] [--scene NAME]
//          [--headless --seconds S [--fps F]] [--input FILE] [--record FILE] [--autoplay]
//          [--screenshot FILE.png [--at S]] [--report FILE.json] [--results N] [--debug-ui]
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Program.h"

namespace platform {

// Parses the command line. Returns the exit code to leave with (0 after --help, 2 on an error, with
// the message in `error`), or nothing to go on.
std::optional<int> ParseAppOptions(const std::vector<std::string>& args, AppOptions& out, std::string& error,
                                   std::string& helpText);

int RunApp(int argc, char** argv);
int RunApp(const std::vector<std::string>& args);

}  // namespace platform
