#include "platform/core/programstartseam.h"

namespace vardomel::ProgramStartSeam {
namespace {

Handler& CurrentHandler()
{
    static Handler handler;
    return handler;
}

} // namespace

const Handler& Current()
{
    return CurrentHandler();
}

void Install(Handler handler)
{
    CurrentHandler() = std::move(handler);
}

} // namespace vardomel::ProgramStartSeam
