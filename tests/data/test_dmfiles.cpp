/*
 * Tests how TdmFiles loads an archive's table files into shared tables and the data sets over
 * them, what a failed or partial load leaves behind, and how the detail views follow the current
 * row of their master set. Each test builds its own TestArchive, adds rows to its table files, and
 * then calls DataModuleCreate, which must be called before any data set or table is used. The
 * helpers work around that flow: ColumnValues reads a column from a set, RewriteFolders replaces
 * the FOLDERS file with one whose columns differ from the schema, TableFileContents snapshots the
 * folder for before and after comparisons, and FieldNamed finds a column in a definition list. The
 * last test checks TdmXdb's local data set on its own.
 */
#include "archivefixture.h"

#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/uTableSchema.h"
#include "platform/core/commitjournal.h"
#include "platform/core/filecommit.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

#include <set>

namespace {

using vardomel::ClientDataSet;

// Walks the set from First to Eof, so the cursor is left past the last row. The set drops
// duplicates, so a test compares which values appear, not how often.
std::set<int> ColumnValues(ClientDataSet& dataSet, const QString& column)
{
    std::set<int> values;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        values.insert(dataSet.AsInteger(column));
    return values;
}

TEST(DmFiles, LoadsAnEmptyArchiveWithEveryDataSet)
{
    TestArchive archive;
    ASSERT_TRUE(archive.IsValid());
    TdmFiles files(archive.ProgramFolder());
    QString error;
    ASSERT_TRUE(files.DataModuleCreate(&error)) << error.toStdString();

    // Entry 0 is the table folder itself, so the table file names start at index 1.
    ASSERT_EQ(files.FileList().size(), 17);
    EXPECT_EQ(files.FileList()[0], archive.TableFolder());
    EXPECT_EQ(files.FileList()[6], QStringLiteral("FOLDERS.xml"));
    // On an empty archive every named set must exist, be open, and already be at Eof because it
    // has no rows.
    for (const char* name :
         {"ARCHPARAMETERS", "ATTRIBUTES",  "DEPTMENTS",   "DOCUMENTS",   "EMPLOYEES",
          "FOLDERS",        "OWNERS",      "OWNERSHIPS",  "STAMPATTRS",  "SHOWTYPES",
          "TEAMS",          "TEXTDOCSW",   "TEXTDOCSR",   "TXTHUMBS",    "TEMPLDOCS",
          "TEMPLBODIES",    "TEMPLATES",   "FOLDERS1",    "FOLDERS2",    "FOLDERS3",
          "DOCUMENTS2",     "OWNERS2",     "OWNERSHIPS2", "ATTRIBUTES2", "ATTRIBUTES3",
          "STAMPATTRS2",    "STAMPATTRS3", "TEAMS2",      "TEAMS3"}) {
        ClientDataSet* dataSet = files.FindDataSet(QString::fromLatin1(name));
        ASSERT_NE(dataSet, nullptr) << name;
        EXPECT_TRUE(dataSet->Active()) << name;
        EXPECT_TRUE(dataSet->Eof()) << name;
    }
    // The child and parent folder views and the reading copy of the text documents are read-only;
    // the writing copy and the document view stay writable.
    EXPECT_TRUE(files.DataSet("FOLDERS2").ReadOnly());
    EXPECT_TRUE(files.DataSet("FOLDERS3").ReadOnly());
    EXPECT_TRUE(files.DataSet("TEXTDOCSR").ReadOnly());
    EXPECT_FALSE(files.DataSet("TEXTDOCSW").ReadOnly());
    EXPECT_FALSE(files.DataSet("DOCUMENTS2").ReadOnly());
    // DataSet throws for an unknown name, while FindDataSet returns null, as the load-failure test
    // below relies on.
    EXPECT_THROW(files.DataSet("NOSUCHSET"), vardomel::DataSetError);
}

TEST(DmFiles, SecondCopiesShareOneTable)
{
    TestArchive archive;
    TdmFiles files(archive.ProgramFolder());
    ASSERT_TRUE(files.DataModuleCreate(nullptr));
    // Pointer equality shows the four folder sets read one table, so a row posted through any of
    // them is seen by all.
    vardomel::Table* folders = &files.TableOf(TdmFiles::FOLDERS_FILE);
    for (const char* name : {"FOLDERS", "FOLDERS1", "FOLDERS2", "FOLDERS3"})
        EXPECT_EQ(files.DataSet(name).GetTable(), folders) << name;
    EXPECT_EQ(files.DataSet("TEXTDOCSW").GetTable(), files.DataSet("TEXTDOCSR").GetTable());
    // The names come back in a fixed order, writer before reader.
    EXPECT_EQ(files.DataSetNamesOf(TdmFiles::TEXTDOCS_FILE),
              QStringList({"TEXTDOCSW", "TEXTDOCSR"}));
}

TEST(DmFiles, AMissingOrUnreadableFileStopsTheLoadAndIsNamed)
{
    const struct
    {
        const char* file;
        QByteArray content; // empty: the file is removed
    } cases[] = {
        {"TEAMS.xml", {}},
        {"ARCHPARAMETERS.xml", {}},
        {"TEMPLATES.xml", "<not a data packet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TestArchive archive;
        const QString path = archive.TableFolder() + QString::fromLatin1(c.file);
        if (c.content.isEmpty()) {
            ASSERT_TRUE(QFile::remove(path));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.content);
        }
        TdmFiles files(archive.ProgramFolder());
        QString error;
        // A failed load must leave Loaded false and register no data set, not even those whose
        // files read correctly.
        EXPECT_FALSE(files.DataModuleCreate(&error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.file))) << error.toStdString();
        EXPECT_FALSE(files.Loaded());
        EXPECT_EQ(files.FindDataSet("FOLDERS1"), nullptr);
    }
}

// Rewrites one table file with FOLDERS' columns changed by `change`, holding one folder.
template <typename Change> void RewriteFolders(const TestArchive& archive, Change change)
{
    // Starts from the schema's own columns, so the rewritten file differs only by what `change`
    // does.
    QVector<vardomel::FieldDef> fields = TableSchema::FieldDefs("FOLDERS");
    change(fields);
    vardomel::Table table(fields);
    const int slot = table.AppendRow();
    table.SetInteger(slot, table.FieldIndex(u"FOLDID"), 7);
    // FieldIndex gives a negative value for an absent column; only a change that adds FOLDNOTE
    // gets the text written.
    if (const int note = table.FieldIndex(u"FOLDNOTE"); note >= 0)
        table.SetText(slot, note, "kept");
    ASSERT_TRUE(table.SaveToFile(archive.TablePath("FOLDERS"), nullptr));
}

// Snapshots every readable file in the table folder by name; comparing two snapshots shows whether
// a load wrote, removed or added any file.
QMap<QString, QByteArray> TableFileContents(const TestArchive& archive)
{
    QMap<QString, QByteArray> contents;
    const QDir folder(archive.TableFolder());
    for (const QString& name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            contents.insert(name, file.readAll());
    }
    return contents;
}

// Linear search by exact name, giving -1 when absent; the cases below assume FOLDNAME exists.
int FieldNamed(QVector<vardomel::FieldDef>& fields, const QString& name)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name == name)
            return i;
    }
    return -1;
}

TEST(DmFiles, ATableWithoutANeededColumnStopsTheStartNamingFileAndColumn)
{
    const struct
    {
        const char* what;
        void (*change)(QVector<vardomel::FieldDef>&);
    } cases[] = {
        {"missing", [](QVector<vardomel::FieldDef>& f) { f.remove(FieldNamed(f, "FOLDNAME")); }},
        {"of another type",
         [](QVector<vardomel::FieldDef>& f) {
             // Keeps the name FOLDNAME but makes it an Integer column, so the load must check type
             // as well as presence.
             f[FieldNamed(f, "FOLDNAME")] = {"FOLDNAME", vardomel::FieldType::Integer, 0, {}, {}};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestArchive archive;
        RewriteFolders(archive, c.change);
        // Taken after the rewrite, so the later comparison proves the refused load changed no
        // file.
        const QMap<QString, QByteArray> before = TableFileContents(archive);

        TdmFiles files(archive.ProgramFolder());
        QString error;
        EXPECT_FALSE(files.DataModuleCreate(&error));
        EXPECT_TRUE(error.contains("FOLDERS.xml")) << error.toStdString();
        EXPECT_TRUE(error.contains("FOLDNAME")) << error.toStdString();
        EXPECT_FALSE(files.Loaded());
        EXPECT_EQ(files.FindDataSet("FOLDERS"), nullptr);
        EXPECT_EQ(TableFileContents(archive), before);
    }
}

TEST(DmFiles, ExtraColumnsAreAcceptedAndWrittenBack)
{
    TestArchive archive;
    // Adds a Text column of width 20 that the schema does not know.
    RewriteFolders(archive, [](QVector<vardomel::FieldDef>& f) {
        f.append({"FOLDNOTE", vardomel::FieldType::Text, 20, {}, {}});
    });
    TdmFiles files(archive.ProgramFolder());
    TDbpack pack(files);
    QString error;
    ASSERT_TRUE(files.DataModuleCreate(&error)) << error.toStdString();
    ClientDataSet& folders = files.DataSet("FOLDERS");
    ASSERT_TRUE(folders.Locate("FOLDID", 7));
    folders.Edit();
    folders.SetText("FOLDNAME", "renamed");
    folders.Post();
    // Saving after an edit must keep the unknown column: the reloaded file still holds "kept" next
    // to the new name.
    ASSERT_EQ(pack.SaveTable(TDbpack::FOLDERS_CODE), 0);

    vardomel::Table saved;
    ASSERT_TRUE(saved.LoadFromFile(archive.TablePath("FOLDERS"), &error)) << error.toStdString();
    ASSERT_EQ(saved.RowCount(), 1);
    EXPECT_EQ(saved.AsText(0, saved.FieldIndex(u"FOLDNAME")), "renamed");
    EXPECT_EQ(saved.AsText(0, saved.FieldIndex(u"FOLDNOTE")), "kept");
}

TEST(DmFiles, ATablePathThatIsNoFileIsReportedAsWhatItIs)
{
    const struct
    {
        const char* kind;
        std::function<bool(const QString&)> make;
        const char* expected;
    } cases[] = {
        {"folder", [](const QString& path) { return QDir().mkdir(path); }, "is a folder"},
        {"pipe",
         [](const QString& path) {
             // Creates a named pipe readable and writable by the owner only.
             return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
         },
         "is a pipe"},
        {"device", [](const QString& path) { return QFile::link("/dev/null", path); },
         "is a device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TestArchive archive;
        const QString path = archive.TablePath("TEAMS");
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(c.make(path));
        TdmFiles files(archive.ProgramFolder());
        QString error;
        EXPECT_FALSE(files.DataModuleCreate(&error));
        EXPECT_TRUE(error.contains(c.expected)) << error.toStdString();
        // The message must carry the full path as well as the kind of object found there.
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
}

// A save that a crash cut short after its record was written is finished before the load;
// the temporary file of one cut short before is removed.
TEST(DmFiles, TheLoadFinishesAnInterruptedSaveFirst)
{
    TestArchive archive;
    archive.AddRow("FOLDERS", {{"FOLDID", 5}});
    const QString folders = archive.TablePath("FOLDERS");
    ASSERT_TRUE(QFile::copy(folders, folders + ".Ab3De6")); // the new file: folder 5
    archive.AddRow("FOLDERS", {{"FOLDID", 6}});             // the old file: folders 5 and 6
    {
        QFile record(archive.TableFolder() + "commit.rec");
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        // The record ends with its "end" line, so the load treats it as complete and carries out
        // the replace; one row afterwards proves the copy holding folder 5 replaced the file
        // holding 5 and 6.
        record.write("vardomel commit 1\nreplace\tFOLDERS.xml.Ab3De6\tFOLDERS.xml\nend\n");
    }
    // An empty temporary beside TEAMS that no record names; the load must remove it.
    QFile stray(archive.TablePath("TEAMS") + ".Zz9Yy8");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    TdmFiles files(archive.ProgramFolder());
    QString error;
    ASSERT_TRUE(files.DataModuleCreate(&error)) << error.toStdString();
    EXPECT_EQ(files.TableOf(TdmFiles::FOLDERS_FILE).RowCount(), 1);
    EXPECT_FALSE(QFile::exists(archive.TableFolder() + "commit.rec"));
    EXPECT_FALSE(QFile::exists(folders + ".Ab3De6"));
    EXPECT_FALSE(stray.exists());
}

// What a crash cut short (a record without its end, a journal whose end is zeros) is set aside
// beside the file it came from, and the load names it, once, for the start to say so.
TEST(DmFiles, TheLoadNamesWhatASaveCutShortWasSetAsideIn)
{
    TestArchive archive;
    archive.AddRow("FOLDERS", {{"FOLDID", 5}});
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(archive.TableFolder() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // The record stops partway through a line and has no "end" line.
    write("commit.rec", "vardomel commit 1\nreplace\tFOLDERS.xml.Ab3De6\tFOL");
    // A valid journal header followed by 512 zero bytes.
    write("commit.jrn", vardomel::JournalHeader() + QByteArray(512, '\0'));

    TdmFiles files(archive.ProgramFolder());
    QString error;
    ASSERT_TRUE(files.DataModuleCreate(&error)) << error.toStdString();
    EXPECT_EQ(files.TableOf(TdmFiles::FOLDERS_FILE).RowCount(), 1);
    const QStringList setAside = files.SetAsideAtStart();
    // Exactly two files are set aside: the record first, then the journal, each renamed beside its
    // source with a ".torn-" suffix.
    ASSERT_EQ(setAside.size(), 2);
    EXPECT_TRUE(setAside[0].startsWith(archive.TableFolder() + "commit.rec.torn-"));
    EXPECT_TRUE(setAside[1].startsWith(archive.TableFolder() + "commit.jrn.torn-"));
    for (const QString& file : setAside) {
        EXPECT_TRUE(QFile::exists(file));
        // The notice built from the list must name every set-aside file.
        EXPECT_TRUE(vardomel::FileCommit::SetAsideNotice(setAside).contains(file));
    }
    EXPECT_FALSE(QFile::exists(archive.TableFolder() + "commit.rec"));

    // A second start finds neither the record nor the journal under its own name, so it sets
    // nothing aside and the list comes back empty.
    TdmFiles again(archive.ProgramFolder());
    ASSERT_TRUE(again.DataModuleCreate(&error)) << error.toStdString();
    EXPECT_EQ(again.SetAsideAtStart(), QStringList{});
}

// The files load side by side; with several broken, the one named is the first in the file
// list, whichever finished first, so the message is always the same.
TEST(DmFiles, WithSeveralBrokenFilesTheFirstInListOrderIsNamed)
{
    // Repeated 20 times because the files load side by side; the same name must be reported
    // whatever order the loads finish in.
    for (int attempt = 0; attempt < 20; ++attempt) {
        TestArchive archive;
        for (const char* name : {"DOCUMENTS.xml", "TEMPLATES.xml", "OWNERS.xml"}) {
            QFile file(archive.TableFolder() + QString::fromLatin1(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // An opening tag with nothing after it makes each of these files unreadable.
            file.write("<DATAPACKET>");
        }
        ASSERT_TRUE(QFile::remove(archive.TableFolder() + QStringLiteral("TEXTDOCS.xml")));
        TdmFiles files(archive.ProgramFolder());
        QString error;
        ASSERT_FALSE(files.DataModuleCreate(&error));
        // TEXTDOCS.xml is missing as well, yet DOCUMENTS.xml must be named because it comes first
        // in the file list among the broken files.
        ASSERT_TRUE(error.contains(QStringLiteral("DOCUMENTS.xml"))) << error.toStdString();
        EXPECT_FALSE(files.Loaded());
    }
}

// Folder 1 holds 2 and 3; folder 2 holds 4 and documents 201 and 202.
class DetailViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Folder tree: 1 at the top (master 0), 2 and 3 under 1, 4 under 2.
        for (auto [id, master] : {std::pair{1, 0}, {2, 1}, {3, 1}, {4, 2}})
            archive.AddRow("FOLDERS", {{"FOLDID", id}, {"FOLDMASTERID", master}});
        for (auto [id, folder] : {std::pair{201, 2}, {202, 2}, {301, 3}})
            archive.AddRow("DOCUMENTS", {{"DOCID", id}, {"DOCFOLDID", folder}});
        // attributes: id, master id, master kind
        for (auto [id, master, kind] :
             {std::tuple{11, 2, 1}, {12, 2, 2}, {13, 201, 2}, {14, 201, 1}, {15, 202, 2}})
            archive.AddRow("ATTRIBUTES",
                           {{"ATRID", id}, {"ATRMASTERID", master}, {"ATRMASTESSNS", kind}});
        archive.AddRow("OWNERS", {{"WRID", 51}, {"WRMASTER", 2}});
        archive.AddRow("OWNERSHIPS", {{"WSMASTERID", 61}, {"WSWRID", 51}});
        // Ownership 62 points at owner 99, which does not exist, so no view shows it.
        archive.AddRow("OWNERSHIPS", {{"WSMASTERID", 62}, {"WSWRID", 99}});
        ASSERT_TRUE(files.DataModuleCreate(nullptr));
        // Putting FOLDERS1 on folder 2 drives every detail view in the tests below.
        ASSERT_TRUE(files.DataSet("FOLDERS1").Locate("FOLDID", 2));
    }

    TestArchive archive;
    TdmFiles files{archive.ProgramFolder()};
};

TEST_F(DetailViews, FollowTheCurrentFolder)
{
    // FOLDERS2 holds the children of the current folder (4) and FOLDERS3 its parent (1).
    EXPECT_EQ(ColumnValues(files.DataSet("FOLDERS2"), "FOLDID"), (std::set<int>{4}));
    EXPECT_EQ(ColumnValues(files.DataSet("FOLDERS3"), "FOLDID"), (std::set<int>{1}));
    EXPECT_EQ(ColumnValues(files.DataSet("DOCUMENTS2"), "DOCID"), (std::set<int>{201, 202}));
    EXPECT_EQ(ColumnValues(files.DataSet("ATTRIBUTES2"), "ATRID"), (std::set<int>{11}));
    EXPECT_EQ(ColumnValues(files.DataSet("OWNERS2"), "WRID"), (std::set<int>{51}));
    // The ColumnValues call just above left OWNERS2 at Eof; First puts it back on owner 51 so that
    // its memberships can be read.
    files.DataSet("OWNERS2").First(); // memberships follow the current group
    EXPECT_EQ(ColumnValues(files.DataSet("OWNERSHIPS2"), "WSMASTERID"), (std::set<int>{61}));

    ClientDataSet& documents = files.DataSet("DOCUMENTS2");
    ASSERT_TRUE(documents.Locate("DOCID", 201));
    // ATTRIBUTES3 follows the current document, 201, and keeps only kind 2: attribute 13.
    EXPECT_EQ(ColumnValues(files.DataSet("ATTRIBUTES3"), "ATRID"), (std::set<int>{13}));

    ASSERT_TRUE(files.DataSet("FOLDERS1").Locate("FOLDID", 1));
    // On folder 1 the children become 2 and 3, and the document view empties because no document
    // lies in folder 1.
    EXPECT_EQ(ColumnValues(files.DataSet("FOLDERS2"), "FOLDID"), (std::set<int>{2, 3}));
    EXPECT_TRUE(ColumnValues(files.DataSet("DOCUMENTS2"), "DOCID").empty());
}

TEST_F(DetailViews, SeeChangesThroughOtherCopiesAtOnce)
{
    ClientDataSet& folders = files.DataSet("FOLDERS");
    folders.Append();
    folders.SetInteger("FOLDID", 5);
    folders.SetInteger("FOLDMASTERID", 2);
    folders.Post();
    // A row posted through the full set appears at once in the child view, because both read one
    // table.
    EXPECT_EQ(ColumnValues(files.DataSet("FOLDERS2"), "FOLDID"), (std::set<int>{4, 5}));

    ClientDataSet& attributes = files.DataSet("ATTRIBUTES");
    attributes.Append();
    attributes.SetInteger("ATRID", 16);
    attributes.SetInteger("ATRMASTERID", 2);
    attributes.SetInteger("ATRMASTESSNS", 1);
    attributes.Post();
    EXPECT_EQ(ColumnValues(files.DataSet("ATTRIBUTES2"), "ATRID"), (std::set<int>{11, 16}));
    // the full table still shows every row, whatever the views filter
    EXPECT_EQ(attributes.RecordCount(), 6);
}

// A reload replaces the rows only when the file was read whole; the views and second copies
// stay over the one table either way, and its indexes are kept.
TEST_F(DetailViews, AReloadReplacesTheRowsOnlyWhenTheFileWasReadWhole)
{
    ClientDataSet& folders = files.DataSet("FOLDERS");
    folders.Append();
    folders.SetInteger("FOLDID", 5);
    folders.SetInteger("FOLDMASTERID", 2);
    folders.Post();
    const QString path = files.FilePath(TdmFiles::FOLDERS_FILE);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Writes only the first half of the saved bytes, so the reload cannot read the file whole.
    file.write(whole.left(whole.size() / 2));
    file.close();
    QString error;
    EXPECT_FALSE(files.ReloadTables({TdmFiles::FOLDERS_FILE}, &error));
    EXPECT_TRUE(error.contains("FOLDERS.xml")) << error.toStdString();
    // After the failed reload the table keeps its rows, including folder 5, which was never saved,
    // and it still differs from the file.
    EXPECT_EQ(ColumnValues(files.DataSet("FOLDERS2"), "FOLDID"), (std::set<int>{4, 5}));
    EXPECT_TRUE(files.DiffersFromFile(TdmFiles::FOLDERS_FILE));

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(whole);
    file.close();
    // With the whole file back, the reload replaces the rows: unsaved folder 5 is gone and the
    // count returns to 4.
    ASSERT_TRUE(files.ReloadTables({TdmFiles::FOLDERS_FILE}, &error)) << error.toStdString();
    EXPECT_FALSE(files.DiffersFromFile(TdmFiles::FOLDERS_FILE));
    EXPECT_EQ(ColumnValues(files.DataSet("FOLDERS2"), "FOLDID"), (std::set<int>{4}));
    EXPECT_EQ(folders.RecordCount(), 4);
    vardomel::Table& table = files.TableOf(TdmFiles::FOLDERS_FILE);
    EXPECT_EQ(files.DataSet("FOLDERS3").GetTable(), &table);
    EXPECT_TRUE(table.HasIndex(table.FieldIndex(u"FOLDMASTERID")));
    // The FOLDMASTERID index is rebuilt over the new rows: master 1 finds folders 2 and 3.
    EXPECT_EQ(table.Find(table.FieldIndex(u"FOLDMASTERID"), 1).size(), 2u);
}

TEST_F(DetailViews, IdAndLinkColumnsAreIndexed)
{
    vardomel::Table& attributes = files.TableOf(TdmFiles::ATTRIBUTES_FILE);
    EXPECT_TRUE(attributes.HasIndex(attributes.FieldIndex(u"ATRID")));
    EXPECT_TRUE(attributes.HasIndex(attributes.FieldIndex(u"ATRMASTERID")));
    vardomel::Table& folders = files.TableOf(TdmFiles::FOLDERS_FILE);
    EXPECT_TRUE(folders.HasIndex(folders.FieldIndex(u"FOLDMASTERID")));
}

TEST(DmXdb, LocalDataTakesTheColumnsItIsGiven)
{
    TdmXdb xdb;
    ASSERT_NE(xdb.LocalData, nullptr);
    // Defines the local set as a single Float column; appending, setting and posting a value then
    // give one row in its table.
    xdb.DefineLocalData({vardomel::FieldDef{"AMOUNT", vardomel::FieldType::Float, 0, {}, {}}});
    xdb.LocalData->Append();
    xdb.LocalData->SetFloat("AMOUNT", 12.5);
    xdb.LocalData->Post();
    EXPECT_EQ(xdb.LocalTable().RowCount(), 1);
    EXPECT_DOUBLE_EQ(xdb.LocalData->AsFloat("AMOUNT"), 12.5);
}

} // namespace
