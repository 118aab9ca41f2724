#pragma once

#include "client/common/startup.h"
#include "client/common/uPics.h"
#include "client/shell/ufrmARCHIVE.h"
#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/uLocData.h"
#include "data/ulpkgArch.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A demo archive in a temporary folder with the program's objects over it, published in
// vardomel::Program() as the client's start-up does, and the main window over them. The
// screen is 1024 x 768 and the computer "WS-042". Nobody is logged on at first; boxes and
// notices are answered and counted.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Logs on through the archive like the logon dialog, then loads the session data and
    // the root folders as the logon road does; true when it worked.
    bool LogOnDirectly(const char* login, const char* password);
    // Logs anna on, shows the folder tree and makes the work area visible.
    void LogOnAnnaAndShowTree();

    // The cached folder with that code (the first one), loading folders below the path of
    // codes from the root folders; null when it cannot be reached.
    TFOLDER* OpenFolderPath(const QStringList& codes);
    const TDOCUMENT* CachedDocument(const QString& code, int folderId) const;

    // Selects the node of the folder in the tree as a user's click does; false when the
    // tree refused it or has no such node.
    bool ClickFolder(int folderId);
    // Gives the view the focus as a user's click would.
    void Enter(QWidget* view);
    // Selects exactly these rows of the document list.
    void SelectDocuments(const QList<int>& documentIds);

    template <typename T> T* Child(const char* name) const
    {
        return Window->findChild<T*>(QLatin1String(name));
    }
    QTreeWidget* Tree(const char* name) const { return Child<QTreeWidget>(name); }

    int BoxesShown = 0;
    int NoticesShown = 0;

    QTemporaryDir Dir;
    std::unique_ptr<vardomel::ProgramStartup> Startup;
    // The program's objects, owned by Startup.
    TfrmPics* Pics = nullptr;
    TdmFiles* Files = nullptr;
    TfrmLocData* LocData = nullptr;
    TDbpack* Dbpack = nullptr;
    TfrmArchParameters* Cache = nullptr;
    TlpkgArch* Package = nullptr;
    std::unique_ptr<TfrmARCHIVE> Window;
};
