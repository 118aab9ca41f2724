#pragma once

#include "data/uAccessManagement.h"
#include "data/uRecordLists.h"
#include "tests/cache/cachefixture.h"
#include "tests/properties/disktables.h"

#include <gtest/gtest.h>

#include <QFile>

// The demo archive with its domain manager (or another demo user) logged on and the session
// data and top of the tree loaded, as the client has them when the access window opens.
class AccessTest : public ::testing::Test
{
protected:
    static constexpr int kManager = 101;
    static constexpr int kAnna = 201;
    static constexpr int kPeter = 301;
    static constexpr int kWithoutLogin = 401;

    void SetUp() override
    {
        ASSERT_TRUE(Session.IsValid());
        LogOn("MANAGER", "keller1");
    }

    void LogOn(const char* login, const char* password)
    {
        ASSERT_TRUE(Session.LogOn(QString::fromLatin1(login), QString::fromLatin1(password)));
        Cache().LoadSessionData();
        Cache().LoadRootFolders();
    }

    TfrmArchParameters& Cache() { return *Session.Cache; }

    // The folder below NORDA with that code, loaded with its neighbourhood; -1 when not visible.
    int DomainFolder(const QString& code)
    {
        const TFOLDER* folder = OpenFolderPath(Cache(), {"Main library", "NORDA", code});
        return folder ? folder->FOLDID : -1;
    }

    // The cached group that sits on the folder; null when none.
    const TOWNERS* GroupOn(int folderId)
    {
        const int index = OwnerIndexByFolder(Cache().OwnerCache, folderId);
        return index < 0 ? nullptr : Cache().OwnerCache[std::size_t(index)].get();
    }

    DiskTables Disk() { return DiskTables(Session.Home()); }
    QByteArray FileBytes(const char* table)
    {
        QFile file(Session.Home() + QStringLiteral("/DBfiles/") + QLatin1String(table) +
                   QStringLiteral(".xml"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    DemoSession Session;
};
