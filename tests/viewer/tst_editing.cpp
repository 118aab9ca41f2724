#include "viewerfixture.h"

#include "platform/core/atomicfile.h"
#include "platform/core/programfolder.h"
#include "platform/core/programstartseam.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

constexpr int kLocked = 1504;

class EditingTest : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        editor = RecordingProgram();
        Register(101, ".TXT", 701, {}, editor);
        readMe.CopyDocument(*Document("Read me"));
        Select(readMe);
    }

    // The archive and cache keep the document as it was, and nothing was recorded as open.
    void ExpectUnlocked()
    {
        const TDOCUMENT stored = ReadDocument(readMe.DOCID);
        EXPECT_EQ(stored.DOCLIFESTUS, readMe.DOCLIFESTUS);
        EXPECT_EQ(stored.DOCNAMELOCAL.str(), readMe.DOCNAMELOCAL.str());
        EXPECT_EQ(Document("Read me")->DOCLIFESTUS, readMe.DOCLIFESTUS);
        EXPECT_TRUE(cache().OpenedDocuments.empty());
    }

    bool MessageSaid(const QString& start) const
    {
        for (const ShownMessage& message : Messages) {
            if (message.Text.startsWith(start))
                return true;
        }
        return false;
    }

    QString editor;
    TDOCUMENT readMe;
};

TEST_F(EditingTest, OpensAWorkingCopyInTheEditorAndLocksTheDocument)
{
    ASSERT_TRUE(viewer->EditAsFile(readMe.DOCID));
    const QString workingFile = QDir(WorkFolder()).filePath("Read_me." + readMe.BodyExtension);
    // The program, in a folder with a blank in its name, gets exactly the working file.
    EXPECT_EQ(RecordedArguments(), QStringList({"1", workingFile}));
    EXPECT_EQ(ReadFile(workingFile), ReadFile(BodyFileOf(readMe.DOCID)));
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages[0].Text, "Document is to be open for editing as file\n\r" + workingFile);

    const TDOCUMENT stored = ReadDocument(readMe.DOCID);
    EXPECT_EQ(stored.DOCLIFESTUS, kLocked);
    EXPECT_EQ(stored.DOCWHOID, cache().CurrentEmployee.EMPID);
    EXPECT_EQ(stored.DOCNAMELOCAL.str(), workingFile);
    EXPECT_EQ(stored.DOCCODELOCAL.str(), "Read me") << "the code is never renamed";
    EXPECT_EQ(Document("Read me")->DOCLIFESTUS, kLocked);
    ASSERT_EQ(cache().OpenedDocuments.size(), 1u);
    EXPECT_EQ(cache().OpenedDocuments[0].Text, workingFile);
    EXPECT_EQ(cache().OpenedDocuments[0].Record.Id, readMe.DOCID);

    // Editing again asks before the existing copy is replaced and keeps one entry.
    QFile::remove(ArgumentsFile());
    Messages.clear();
    ASSERT_TRUE(viewer->EditAsFile(readMe.DOCID));
    EXPECT_TRUE(MessageSaid("File already exists:\n\r" + workingFile + "\n\rContinue?"));
    EXPECT_EQ(cache().OpenedDocuments.size(), 1u);
}

TEST_F(EditingTest, RefusesWithoutEditorBodyOrWhenLockedBySomeoneElse)
{
    // No editor registered for the type.
    cache().ShowTypeCache.front()->SHEDEDITOR = disk.filePath("no such editor");
    EXPECT_FALSE(viewer->EditAsFile(readMe.DOCID));
    EXPECT_TRUE(MessageSaid("There is no editor for\n\r*.TXT documents "));
    cache().ShowTypeCache.front()->SHEDEDITOR = editor;

    // Locked by another employee: named by the short name, or "??".
    TDOCUMENT* cached = Document("Read me");
    cached->DOCLIFESTUS = kLocked;
    cached->DOCWHOID = cache().EmployeeCache.back()->EMPID == cache().CurrentEmployee.EMPID
                           ? cache().EmployeeCache.front()->EMPID
                           : cache().EmployeeCache.back()->EMPID;
    const QString holder = cache().EmployeeCache.FindById(cached->DOCWHOID)->EMPSHRTNAME.str();
    EXPECT_FALSE(viewer->EditAsFile(readMe.DOCID));
    EXPECT_TRUE(MessageSaid("Document is locked by\n\r" + holder));
    cached->DOCWHOID = 99999;
    EXPECT_FALSE(viewer->EditAsFile(readMe.DOCID));
    EXPECT_TRUE(MessageSaid("Document is locked by\n\r??"));
    cached->DOCLIFESTUS = readMe.DOCLIFESTUS;

    cached->BodySize = 0;
    EXPECT_FALSE(viewer->EditAsFile(readMe.DOCID));
    EXPECT_TRUE(MessageSaid("Empty document."));
    EXPECT_FALSE(viewer->EditAsFile(-5));
    EXPECT_TRUE(MessageSaid("Select document."));
    EXPECT_FALSE(QFile::exists(ArgumentsFile()));
    cached->BodySize = readMe.BodySize;
    ExpectUnlocked();
}

TEST_F(EditingTest, AbortOrAFailedStartLeavesTheDocumentUnlocked)
{
    Answer = 3; // Abort the first question
    EXPECT_FALSE(viewer->EditAsFile(readMe.DOCID));
    EXPECT_FALSE(QFile::exists(QDir(WorkFolder()).filePath("Read_me." + readMe.BodyExtension)));
    ExpectUnlocked();

    Answer = 1;
    QFile::setPermissions(editor, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Messages.clear();
    EXPECT_FALSE(viewer->EditAsFile(readMe.DOCID));
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages.back().Text, TlpkgArch::ShellErrorText(5));
    EXPECT_EQ(Messages.back().Type, 1);
    ExpectUnlocked();

    // A body file that is gone: the copy fails before anything starts.
    QFile::setPermissions(editor, QFile::permissions(editor) | QFileDevice::ExeOwner);
    QFile::remove(BodyFileOf(readMe.DOCID));
    Messages.clear();
    EXPECT_FALSE(viewer->EditAsFile(readMe.DOCID));
    EXPECT_FALSE(QFile::exists(ArgumentsFile()));
    ExpectUnlocked();
}

TEST_F(EditingTest, OtherCategoriesEditWithoutLockingButEditWithLocksForEveryone)
{
    cache().CurrentEmployee.EMPMGR = 1305;
    ASSERT_TRUE(viewer->EditAsFile(readMe.DOCID));
    EXPECT_EQ(RecordedArguments().size(), 2);
    EXPECT_EQ(ReadDocument(readMe.DOCID).DOCLIFESTUS, readMe.DOCLIFESTUS);
    EXPECT_EQ(cache().OpenedDocuments.size(), 1u);

    QFile::remove(ArgumentsFile());
    cache().OpenedDocuments.clear();
    Register(202, ".TXT", 704, editor, "Recorder", 2, cache().HostName);
    Select(*Document("Read me"));
    viewer->OpenAsShowType(readMe.DOCID, 1, 202, 2);
    EXPECT_EQ(RecordedArguments().size(), 2);
    EXPECT_EQ(ReadDocument(readMe.DOCID).DOCLIFESTUS, kLocked);
    EXPECT_EQ(cache().OpenedDocuments.size(), 1u);
}

TEST_F(EditingTest, EditWithChecksRightsAndLocksLikeEdit)
{
    Register(202, ".TXT", 704, editor, "Recorder", 2, cache().HostName);
    TDOCUMENT* cached = Document("Read me");
    cached->DOCLIFESTUS = kLocked;
    cached->DOCWHOID = 99999;
    Select(*cached);
    viewer->OpenAsShowType(readMe.DOCID, 1, 202, 2);
    EXPECT_TRUE(MessageSaid("Document is locked by"));

    cached->DOCLIFESTUS = readMe.DOCLIFESTUS;
    cached->RightsCode = 200 + 1 + 2; // may see and copy, not edit
    Select(*cached);
    Messages.clear();
    viewer->OpenAsShowType(readMe.DOCID, 1, 202, 2);
    EXPECT_TRUE(Messages.empty());
    EXPECT_FALSE(QFile::exists(ArgumentsFile()));

    // A removed editor: nothing starts, nothing is locked.
    cached->RightsCode = readMe.RightsCode;
    Select(*cached);
    cache().ShowTypeCache.back()->SHCOMMAND = disk.filePath("gone");
    viewer->OpenAsShowType(readMe.DOCID, 1, 202, 2);
    EXPECT_FALSE(QFile::exists(ArgumentsFile()));
    ExpectUnlocked();
}

TEST_F(EditingTest, TwoDocumentsWithOneCodeNeverShareAWorkingCopy)
{
    ASSERT_TRUE(viewer->EditAsFile(readMe.DOCID));
    TDOCUMENT* other = Document("Office photo");
    other->DOCCODELOCAL = "Read me";
    other->BodyExtension = "txt";
    ASSERT_TRUE(viewer->EditAsFile(other->DOCID));
    ASSERT_EQ(cache().OpenedDocuments.size(), 2u);
    EXPECT_NE(cache().OpenedDocuments[0].Text, cache().OpenedDocuments[1].Text);
    EXPECT_EQ(ReadFile(cache().OpenedDocuments[0].Text), ReadFile(BodyFileOf(readMe.DOCID)));
}

// Programs start through the seam: each start is recorded with the row the archive held for
// the document at that moment, and answered with StartError (0: started).
class EditingOrderTest : public EditingTest
{
protected:
    struct Start
    {
        QStringList Arguments;
        int State = 0;
        QString NameLocal;
    };

    void SetUp() override
    {
        EditingTest::SetUp();
        Register(202, ".TXT", 704, editor, "Recorder", 2, cache().HostName);
        vardomel::ProgramStartSeam::Install([this](const QStringList& arguments, bool) {
            const TDOCUMENT stored = ReadDocument(readMe.DOCID);
            Starts.push_back({arguments, stored.DOCLIFESTUS, stored.DOCNAMELOCAL.str()});
            return StartError;
        });
    }
    void TearDown() override
    {
        vardomel::ProgramStartSeam::Install({});
        vardomel::SetFileFaultHook({});
        EditingTest::TearDown();
    }

    // "Edit document" or "Edit document with..." on Read me.
    void Edit(bool with)
    {
        if (with) {
            Select(*Document("Read me"));
            viewer->OpenAsShowType(readMe.DOCID, 1, 202, 2);
        } else {
            viewer->EditAsFile(readMe.DOCID);
        }
    }
    // Every write to the archive's table files fails as on a full disk.
    void FailArchiveWrites()
    {
        const QByteArray data = vardomel::ProgramFolder::DataFolder(session.Home()).toUtf8() + '/';
        vardomel::SetFileFaultHook([data](vardomel::FileStep, const QByteArray& path) {
            return path.startsWith(data) ? ENOSPC : 0;
        });
    }
    QString WorkingFile() const
    {
        return QDir(WorkFolder()).filePath("Read_me." + readMe.BodyExtension);
    }

    std::vector<Start> Starts;
    int StartError = 0;
};

TEST_F(EditingOrderTest, TheLockComesBeforeTheEditorAndAFailureLeavesNothingBehind)
{
    enum Outcome
    {
        Edited,
        StartFails,
        LockFails
    };
    for (const bool with : {false, true}) {
        for (const Outcome outcome : {Edited, StartFails, LockFails}) {
            SCOPED_TRACE(testing::Message() << (with ? "Edit document with..." : "Edit document")
                                            << ", outcome " << int(outcome));
            Starts.clear();
            Messages.clear();
            StartError = outcome == StartFails ? 5 : 0;
            if (outcome == LockFails)
                FailArchiveWrites();
            Edit(with);
            vardomel::SetFileFaultHook({});

            if (outcome == LockFails) {
                EXPECT_TRUE(Starts.empty());
                EXPECT_TRUE(MessageSaid("Document locking error"));
            } else {
                // The program found the document locked to its working copy.
                ASSERT_EQ(Starts.size(), 1u);
                EXPECT_EQ(Starts[0].Arguments, QStringList({editor, WorkingFile()}));
                EXPECT_EQ(Starts[0].State, kLocked);
                EXPECT_EQ(Starts[0].NameLocal, WorkingFile());
            }
            if (outcome != Edited) {
                EXPECT_FALSE(QFile::exists(WorkingFile())) << "a copy nobody knows of";
                ExpectUnlocked();
                EXPECT_EQ(ReadDocument(readMe.DOCID).DOCWHOID, readMe.DOCWHOID);
                continue;
            }
            EXPECT_EQ(ReadDocument(readMe.DOCID).DOCLIFESTUS, kLocked);
            EXPECT_EQ(ReadFile(WorkingFile()), ReadFile(BodyFileOf(readMe.DOCID)));
            ASSERT_EQ(cache().OpenedDocuments.size(), 1u);
            EXPECT_EQ(cache().OpenedDocuments[0].Text, WorkingFile());

            // Back as it was for the next case.
            TDocumentList rows;
            auto row = std::make_unique<TDOCUMENT>();
            row->CopyDocument(readMe);
            rows.push_back(std::move(row));
            ASSERT_GE(pack().WriteDocuments(TDbpack::kModeUpdate, rows), 0);
            Document("Read me")->CopyDocument(readMe);
            cache().OpenedDocuments.clear();
            QFile::remove(WorkingFile());
        }
    }
}

TEST_F(EditingOrderTest, AFailedStartKeepsTheCopyTheDocumentIsAlreadyOpenAs)
{
    ASSERT_TRUE(viewer->EditAsFile(readMe.DOCID));
    StartError = 5;
    EXPECT_FALSE(viewer->EditAsFile(readMe.DOCID));
    ASSERT_EQ(Starts.size(), 2u);
    // Still open and locked as before the second try.
    EXPECT_TRUE(QFile::exists(WorkingFile()));
    ASSERT_EQ(cache().OpenedDocuments.size(), 1u);
    EXPECT_EQ(ReadDocument(readMe.DOCID).DOCLIFESTUS, kLocked);
    EXPECT_EQ(Document("Read me")->DOCLIFESTUS, kLocked);
}

} // namespace
