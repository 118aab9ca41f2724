#pragma once

#include "programinlanguage.h"

#include <functional>
#include <vector>

// How a user opens one window of one of the programs.
struct WindowOpening
{
    ProgramKind Program;
    const char* Window; // its object name
    // Opens it in the running program; false when the way there was blocked.
    std::function<bool(ProgramInLanguage&)> Open;
};

// Every window of both programs, each program's in the order a user reaches them: the main
// window, what needs no session, the logon, then the windows of the logged-on session. A new
// window is added here, with the way a user opens it.
const std::vector<WindowOpening>& EveryWindow();
