#include "admin/uAdminWindowFactories.h"

#include "admin/ufrmDomainAdm.h"
#include "admin/ufrmLibrAdm.h"
#include "client/dialogs/uFrmEmpAdmin.h"
#include "client/dialogs/uFrmViewSettings.h"
#include "client/templates/uFrmTemlateSys.h"

namespace vardomel::admin {

AdminWindowFactories& AdminWindowFactoriesOfProgram()
{
    static AdminWindowFactories factories;
    return factories;
}

void InstallAdministrationWindows()
{
    AdminWindowFactories& factories = AdminWindowFactoriesOfProgram();
    factories.ViewerSettings = ViewerSettingsFactory();
    factories.Users = EmpAdminOpener();
    factories.Domains = DomainsWindowOpener();
    factories.Libraries = LibrariesWindowOpener();
    factories.Templates = TemplatesWindowOpener();
}

} // namespace vardomel::admin
