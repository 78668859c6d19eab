// Axe & Oar: program entry. The frame loop and the command line live in platform/app.
#include "platform/app/App.h"

int main(int argc, char** argv) { return platform::RunApp(argc, argv); }
