#pragma once

#include "data/uLocData.h"

namespace vardomel::admin {

// The administration program's identity: its own product caption and settings section, the
// client's version values.
ProductIdentity AdminProductIdentity();

} // namespace vardomel::admin
