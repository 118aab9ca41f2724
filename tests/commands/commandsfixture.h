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
#include <QDialog>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// One box shown through the shared message box.
struct ShownBox
{
    QString Text;
    int Type = 0;
    int Buttons = 0;
};

// A demo archive in a temporary folder with the program's objects published as the client's
// start-up does, and the main window over them, shown. Logon goes through the window's own
// Log on command with the logon dialog answered through the modal-run seam. Boxes are
// recorded and answered from Answers (Abort once they run out).
class CommandsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Clicks Log on and answers the logon dialog as the domain manager; asserts the logon worked.
    void LogOnManager();
    // The cached folder at the end of the path of codes, loading each on the way.
    TFOLDER* OpenFolderPath(const QStringList& codes);
    const TDOCUMENT* CachedDocument(const QString& code, int folderId) const;
    // Makes the folder current through its tree node, with the focus in the tree.
    void SelectFolder(const QStringList& path);
    // Selects the document rows with the focus in the document list.
    void SelectDocuments(const QList<int>& documentIds);
    void Enter(QWidget* view);
    void Click(const char* name);
    // The enabled state of the named tool button or menu entry.
    bool Enabled(const char* name) const;

    // The row of the table file on disk (read afresh) with that id, as column -> integer.
    bool RowOnDisk(int tablePosition, const char* idColumn, int id);
    int IntegerOnDisk(int tablePosition, const char* idColumn, int id, const char* column);

    template <typename T> T* Child(const char* name) const
    {
        return Window->findChild<T*>(QLatin1String(name));
    }
    QTreeWidget* Tree(const char* name) const { return Child<QTreeWidget>(name); }

    // What the logon dialog is answered with.
    QString Login = QStringLiteral("manager");
    QString Password = QStringLiteral("keller1");

    std::vector<ShownBox> Boxes;
    std::deque<int> Answers;
    // Called for every modal window other than the logon dialog; returns its result.
    std::function<int(QDialog&)> AnswerWindow;
    QStringList ModalWindows;
    bool ReturnToOpenedDocument = false;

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
