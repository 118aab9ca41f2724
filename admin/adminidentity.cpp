#include "admin/adminidentity.h"

namespace vardomel::admin {

ProductIdentity AdminProductIdentity()
{
    ProductIdentity identity = ProductIdentity::Client();
    identity.lastConnectionSection = QStringLiteral("LocalFilesAdmin");
    identity.productCaption = QStringLiteral("Vardomel Administration @ Orvelle");
    return identity;
}

} // namespace vardomel::admin
