#include "cachefixture.h"

#include "platform/core/messageseam.h"
#include "tools/mkarchive/mkarchive.h"

#include <QByteArray>

using vardomel::MessageBoxSeam::Install;

DemoSession::DemoSession()
{
    if (!dir_.isValid())
        return;
    vardomel::mkarchive::ArchiveOptions options;
    options.demo = true;
    QString error;
    if (!vardomel::mkarchive::WriteArchive(dir_.path(), options, &error))
        return;
    Files = std::make_unique<TdmFiles>(dir_.path());
    if (!Files->DataModuleCreate(&error))
        return;
    LocData = std::make_unique<TfrmLocData>(dir_.path());
    LocData->FormCreate();
    About.FormCreate(dir_.path(), ProductIdentity::Client());
    Dbpack = std::make_unique<TDbpack>(*Files, *LocData, About);
    Cache = std::make_unique<TfrmArchParameters>(*Dbpack);
    Package = std::make_unique<TlpkgArch>(*Cache, *Dbpack, About);
    Install([this](const QString& text, int type, int buttons) {
        Messages.push_back({text, type, buttons});
        return int(vardomel::MessageBoxSeam::AnswerAbort);
    });
    valid_ = true;
}

DemoSession::~DemoSession()
{
    Install({});
}

bool DemoSession::LogOn(const QString& login, const QString& password)
{
    Cache->ClearSessionCaches();
    Dbpack->LogOn(login, password, TDbpack::kDatabaseName);
    int first = 0;
    int second = 0;
    QString releaseTag;
    const int employeeId = Dbpack->ClientLogin({}, 0, first, second, releaseTag);
    if (employeeId < 0)
        return false;
    Package->GetEmployees(&Cache->EmployeeCache);
    const TEMPLOYEE* employee = Cache->EmployeeCache.FindById(employeeId);
    if (!employee)
        return false;
    Cache->CurrentEmployee.CopyEmployee(*employee);
    return true;
}

TFOLDER* DemoSession::CachedFolder(const QString& code, int parentId) const
{
    for (const auto& folder : Cache->FolderCache) {
        if (folder->FOLDMASTERID == parentId && folder->FOLDCODE.str() == code)
            return folder.get();
    }
    return nullptr;
}

int DemoSession::FolderId(const QString& code, int parentId)
{
    TFolderList all;
    TDbpack::RightsSkipped noRights(*Dbpack);
    Dbpack->SelectByFilter(TDbpack::FOLDERS_CODE, QStringLiteral("FOLDMASTERID = %1").arg(parentId),
                           all);
    for (const auto& folder : all) {
        if (folder->FOLDCODE.str() == code)
            return folder->FOLDID;
    }
    return -1;
}
