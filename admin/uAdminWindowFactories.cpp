#include "admin/uAdminWindowFactories.h"

namespace vardomel::admin {

AdminWindowFactories& AdminWindowFactoriesOfProgram()
{
    static AdminWindowFactories factories;
    return factories;
}

} // namespace vardomel::admin
