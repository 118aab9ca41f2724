// Every step of the file layer fails in turn during a multi-table operation: after each
// failure the files hold the old state or the new one exactly, memory equals the files, no
// temporary file is left, and both the next operation and a fresh start work.

#include "deletingfixture.h"
#include "tests/data/diskstate.h"
#include "tests/data/filefaults.h"

#include "platform/core/filecommit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

#include <functional>

namespace {

constexpr int kActing = 11;

class AllOrNothing : public DeletingTest
{
protected:
    void SetUp() override
    {
        DeletingTest::SetUp();
        AddFolder(500, 1);
        AddFolder(510, 500);
        AddFolder(900, 1);
        AddOwner(700, 500);
        AddMembership(1, 101, 700);
        AddTeam(1, 500, 1);
        AddDocument(600, 510);
        AddDocumentBodies(600);
        AddAttribute(1, 600, 2);
        AddStamp(1, 600, 2);
        AddDocument(620, 510, TDbpack::kOldVersionState, 600);
        AddDocumentBodies(620);
        AddAttribute(2, 510, 1);
        AddStamp(2, 500, 1);
        AddDocument(910, 900);
        AddDocumentBodies(910);
        AddAttribute(3, 910, 2);
    }

    DiskState ReadDisk() const { return ReadDiskState(archive.TableFolder()); }
    void WriteDisk(const DiskState& state)
    {
        ASSERT_TRUE(WriteDiskState(archive.TableFolder(), state));
    }

    // Memory equals the files: each table written out gives its file's bytes.
    void ExpectMemoryEqualsDisk()
    {
        for (int position = 1; position <= TdmFiles::FileCount; ++position) {
            QFile file(files->FilePath(position));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(files->TableOf(position).SaveToBytes(), file.readAll())
                << files->FilePath(position).toStdString();
        }
        EXPECT_FALSE(pack->HasDirtyTables());
    }

    // Runs operation with every step failing in turn, from the first until one run needs no
    // failing step, and checks the outcome of each run.
    void FailEachStepOf(const std::function<int()>& operation)
    {
        const DiskState before = ReadDisk();
        Load();
        ASSERT_GE(operation(), 0);
        const DiskState after = ReadDisk();
        ASSERT_NE(after, before);

        for (int step = 1;; ++step) {
            SCOPED_TRACE("failing step " + std::to_string(step));
            WriteDisk(before);
            Load();
            int result = 0;
            bool fired = false;
            {
                FileFaults faults(step);
                result = operation();
                fired = faults.Fired();
            }
            const DiskState now = ReadDisk();
            EXPECT_TRUE(now == before || now == after) << "a mix of old and new state";
            EXPECT_EQ(now == after, result >= 0);
            ExpectMemoryEqualsDisk();
            for (const QString& name : now.keys())
                EXPECT_FALSE(vardomel::FileCommit::IsTemporaryName(QFileInfo(name).fileName()) ||
                             name.endsWith("commit.rec"))
                    << "left behind: " << name.toStdString();
            if (result == TDbpack::kSaveFailed) {
                EXPECT_TRUE(pack->LastSaveError().contains("No space left on device"))
                    << pack->LastSaveError().toStdString();
            }
            if (result < 0) {
                EXPECT_GE(operation(), 0) << "the next operation works";
                EXPECT_EQ(ReadDisk(), after);
            }
            Load(); // a fresh start
            ExpectMemoryEqualsDisk();
            EXPECT_EQ(ReadDisk(), after);
            if (!fired)
                break;
        }
    }
};

TEST_F(AllOrNothing, FolderDelete)
{
    FailEachStepOf([this] { return pack->DeleteFolder(kActing, 500, TDbpack::kFolderObject); });
}

TEST_F(AllOrNothing, UploadOverAnExistingBody)
{
    FailEachStepOf([this] {
        QFile buffer(pack->BufferFilePath());
        if (!buffer.open(QIODevice::WriteOnly))
            return -1;
        buffer.write(QByteArray(300, 'n'));
        buffer.close();
        return pack->BufferToDocumentBody(kActing, 600, "DOCX");
    });
}

} // namespace
