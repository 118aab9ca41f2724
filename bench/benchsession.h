/*
 * Builds a running client's objects over the archive at home and logs a user on. The objects are
 * built in dependency order: the table files, the local data, the about box, the database package
 * over those three, the parameter cache over the package, then the archive package. If loading the
 * tables fails, the constructor returns with only files set and ready false. The archive package's
 * transfer dialog is replaced by a handler that does the copies with no window, and ready then
 * holds the logon's result.
 */
#pragma once

#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/uLocData.h"
#include "data/ulpkgArch.h"

#include <QString>

#include <functional>
#include <memory>

// The objects of a running client over an archive, with a user logged on.
struct Session
{
    // beforeLogOn may change the loaded tables in memory (nothing is saved).
    Session(const QString& home, const QString& login, const QString& password,
            const std::function<void(TdmFiles&)>& beforeLogOn = {})
    {
        files = std::make_unique<TdmFiles>(home);
        QString error;
        if (!files->DataModuleCreate(&error))
            return;
        if (beforeLogOn)
            beforeLogOn(*files);
        locData = std::make_unique<TfrmLocData>(home);
        locData->FormCreate();
        about.FormCreate(home, ProductIdentity::Client());
        dbpack = std::make_unique<TDbpack>(*files, *locData, about);
        cache = std::make_unique<TfrmArchParameters>(*dbpack);
        package = std::make_unique<TlpkgArch>(*cache, *dbpack, about);
        // What the progress dialog does, without the window.
        package->RunTransferDialog = [this](const TlpkgArch::TransferRequest& request) {
            // A request that carries its own copy runs it. A disk-to-buffer request copies the
            // named file into the buffer file. Any other mode copies the buffer file out to the
            // named file inside FillThen.
            if (request.CopyFile)
                return request.FillThen(nullptr, [&] { return request.CopyFile(nullptr); });
            if (request.Mode == TlpkgArch::DiskFileToBuffer)
                return dbpack->CopyBlobFile(request.FileName, dbpack->BufferFilePath());
            return request.FillThen(nullptr, [&] {
                return dbpack->CopyBlobFile(dbpack->BufferFilePath(), request.FileName);
            });
        };
        ready = LogOn(login, password);
    }

    // ClientLogin yields the employee id, and a negative id fails the logon. When the id is
    // missing from the loaded employees, the logon still succeeds with the current employee
    // unchanged.
    bool LogOn(const QString& login, const QString& password)
    {
        dbpack->LogOn(login, password, TDbpack::kDatabaseName);
        int first = 0, second = 0;
        QString tag;
        const int employee = dbpack->ClientLogin({}, 0, first, second, tag);
        if (employee < 0)
            return false;
        package->GetEmployees(&cache->EmployeeCache);
        if (const TEMPLOYEE* found = cache->EmployeeCache.FindById(employee))
            cache->CurrentEmployee.CopyEmployee(*found);
        return true;
    }

    // Members are destroyed in reverse order, so package, cache and dbpack go before the objects
    // they were built from.
    std::unique_ptr<TdmFiles> files;
    std::unique_ptr<TfrmLocData> locData;
    TAboutBox about;
    std::unique_ptr<TDbpack> dbpack;
    std::unique_ptr<TfrmArchParameters> cache;
    std::unique_ptr<TlpkgArch> package;
    bool ready = false;
};
