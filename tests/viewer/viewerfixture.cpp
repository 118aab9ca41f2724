#include "viewerfixture.h"

#include "showtyperows.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

void ViewerTest::SetUp()
{
    TransferFixture::SetUp();
    ASSERT_TRUE(session.LogOn("MANAGER", "keller1"));
    cache().LoadRootFolders();
    const TFOLDER* projects = OpenFolderPath(cache(), {"Main library", "NORDA", "Projects"});
    ASSERT_NE(projects, nullptr);
    projectsId = projects->FOLDID;
    const TFOLDER* contracts =
        OpenFolderPath(cache(), {"Main library", "NORDA", "Contracts", "2024"});
    ASSERT_NE(contracts, nullptr);
    contractsId = contracts->FOLDID;
    FreeShowTypeList(cache().ShowTypeCache);
    Answer = 1; // OK to every question
    viewer = std::make_unique<TfrmBrlndVewer>(cache(), package(), session.About);
}

void ViewerTest::TearDown()
{
    viewer.reset();
    TransferFixture::TearDown();
}

TSHOWTYPE& ViewerTest::Register(int id, const QString& extension, int kind, const QString& command,
                                const QString& editor, int clientId, const QString& machine)
{
    return AddShowType(cache().ShowTypeCache, id, machine, clientId, extension, kind, command,
                       editor);
}

TDOCUMENT* ViewerTest::Document(const QString& code)
{
    for (int folder : {projectsId, contractsId}) {
        if (const TDOCUMENT* found = CachedDocument(cache(), code, folder))
            return cache().DocumentCache.FindById(found->DOCID);
    }
    return nullptr;
}

void ViewerTest::Select(const TDOCUMENT& document)
{
    cache().CurrentDocument.CopyDocument(document);
    cache().FocusContext = TfrmArchParameters::FocusDocumentList;
}

QString ViewerTest::RecordingProgram()
{
    const QString folder = disk.filePath("my programs");
    QDir().mkpath(folder);
    const QString path = folder + "/record args";
    WriteFile(path, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1.part'\n"
                                   "mv '%1.part' '%1'\n")
                        .arg(ArgumentsFile())
                        .toUtf8());
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

QString ViewerTest::ArgumentsFile() const
{
    return disk.filePath("arguments.txt");
}

QStringList ViewerTest::RecordedArguments() const
{
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(ArgumentsFile()) && !deadline.hasExpired())
        QThread::msleep(20);
    QStringList lines = QString::fromUtf8(ReadFile(ArgumentsFile())).split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return QFile::exists(ArgumentsFile()) ? lines : QStringList();
}

QString ViewerTest::WorkFolder() const
{
    return session.About.WorkFolder;
}
