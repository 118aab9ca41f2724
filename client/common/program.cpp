/*
 * Hands out the one ProgramObjects, built on its first call.
 */
#include "client/common/program.h"

namespace vardomel {

ProgramObjects& Program()
{
    static ProgramObjects objects;
    return objects;
}

} // namespace vardomel
