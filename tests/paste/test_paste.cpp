// Copying documents, folders, templates, attributes and stamps: what the copies hold, read
// back from the files on disk, and what a failed paste leaves (nothing).

#include "tests/data/archivefixture.h"
#include "tests/data/diskstate.h"
#include "tests/data/filefaults.h"
#include "tests/data/rowfaults.h"

#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "platform/core/atomicfile.h"
#include "platform/core/datetime.h"
#include "platform/core/filecommit.h"
#include "platform/core/writerefusal.h"
#include "platform/dataset/table.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Acting employee passed to every paste; a copy into a folder records it as DOCWHOID.
constexpr int kActing = 101;
// Owner kinds, as the paste calls take them and as ATRMASTESSNS and STMASTESSNS store them.
constexpr int kFolder = 1;
constexpr int kDocument = 2;
constexpr int kTemplate = 3;
constexpr int kTemplateDocument = 4;

// Each test adds rows and body files to a test archive, then calls Load, which builds the file
// module and the pack on it; rows added after Load reach the pack only after another Load.
class Paste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(archive.IsValid());
        // Folders 300, 301 and 302 below 1: 301 is the usual paste target, 302 holds most sources.
        AddFolder(300, 1);
        AddFolder(301, 300);
        AddFolder(302, 300);
    }

    void Load()
    {
        // The old pack is dropped before the module is replaced, so no reload pairs a new module
        // with an old pack.
        pack.reset();
        files = std::make_unique<TdmFiles>(archive.ProgramFolder());
        QString error;
        ASSERT_TRUE(files->DataModuleCreate(&error)) << error.toStdString();
        pack = std::make_unique<TDbpack>(*files);
        // The logged-on employee; a copy into a template records 55 as TMDCWHOID, while a copy
        // into a folder records kActing.
        pack->CurrentEmployee = 55;
    }

    // ---- rows ----
    void AddFolder(int id, int parent, int category = -1, int order = 1)
    {
        // Every folder has successor 77, life state 1503 and FOLDPAR3 "p3", so a copy can be
        // checked to carry them over.
        archive.AddRow("FOLDERS", {{"FOLDID", id},
                                   {"FOLDMASTERID", parent},
                                   {"FOLDSUCSORID", 77},
                                   {"FOLDLIFESTTUS", 1503},
                                   {"FOLDCODE", QStringLiteral("F%1").arg(id)},
                                   {"FOLDNAME", QStringLiteral("Folder %1").arg(id)},
                                   {"FOLDPAR3", "p3"},
                                   {"FOLDTWHOID", 1},
                                   {"FOLDLOCORDER", order},
                                   {"FOLDCATEGORY", category}});
    }
    void AddDocument(int id, int folder, int lifeState = 1503, int successor = -1)
    {
        // lifeState and successor let a test add an old version that points at its current
        // document.
        archive.AddRow("DOCUMENTS", {{"DOCID", id},
                                     {"DOCFOLDID", folder},
                                     {"DOCKINDID", 5},
                                     {"DOCEXTNID", 3},
                                     {"DOCCODELOCAL", QStringLiteral("C-%1").arg(id)},
                                     {"DOCNAMELOCAL", QStringLiteral("Document %1").arg(id)},
                                     {"DOCWHOID", 1},
                                     {"DOCLOCORDER", 4},
                                     {"DOCLIFESTUS", lifeState},
                                     {"DOCSUCSORID", successor}});
    }
    // Adds the body row with the byte count as its size and writes the bytes to the named file;
    // the name is appended straight to BlobFolder, so that path ends with a separator.
    void AddBody(const char* table, const char* key, const char* size, const char* extension,
                 const QString& file, int id, const QByteArray& bytes, const char* type)
    {
        archive.AddRow(table, {{key, id}, {size, int(bytes.size())}, {extension, type}});
        QFile out(archive.BlobFolder() + file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    void AddDocumentBody(int id, const QByteArray& bytes)
    {
        // Document bodies are DNT<id>.blb typed PDF, thumbnails THB<id>.blb typed JPG and template
        // bodies SHL<id>.blb typed DOT; copies are read back by these names.
        AddBody("TEXTDOCS", "TEXTDOCSID", "TEXTDOCSIZE", "TEXTEXTENT",
                QStringLiteral("DNT%1.blb").arg(id), id, bytes, "PDF");
    }
    void AddThumbnail(int id, const QByteArray& bytes)
    {
        AddBody("TXTHUMBS", "THMBID", "THMBSIZE", "THMBEXTENT", QStringLiteral("THB%1.blb").arg(id),
                id, bytes, "JPG");
    }
    void AddTemplate(int id, int parent, int lifeState, int successor = -1, int category = -1)
    {
        archive.AddRow("TEMPLATES", {{"TEMPLID", id},
                                     {"TEMPLMASTERID", parent},
                                     {"TEMPLLIFESTTUS", lifeState},
                                     {"TEMPSUCSORID", successor},
                                     {"TEMPLCODE", QStringLiteral("T%1").arg(id)},
                                     {"TEMPLNAME", QStringLiteral("Template %1").arg(id)},
                                     {"TEMPLCATEGORY", category}});
    }
    void AddTemplateDocument(int id, int folder, int lifeState, int kind, int successor = -1,
                             const QByteArray& body = {})
    {
        archive.AddRow("TEMPLDOCS", {{"TMDCID", id},
                                     {"TMDCFOLDID", folder},
                                     {"TMDCKINDID", kind},
                                     {"TMDCEXTNID", 9},
                                     {"TMDCCODE", QStringLiteral("TD%1").arg(id)},
                                     {"TMDCNAME", QStringLiteral("Form %1").arg(id)},
                                     {"TMDCLIFESTUS", lifeState},
                                     {"TMDCSUCSORID", successor}});
        // A template document with no body bytes gets neither a body row nor a file.
        if (!body.isEmpty())
            AddBody("TEMPLBODIES", "TMBDID", "TMBDSIZE", "TMBDEXTENT",
                    QStringLiteral("SHL%1.blb").arg(id), id, body, "DOT");
    }
    void AddAttribute(int id, int master, int ownerKind, int page, const QString& text = {})
    {
        // ATRPAGEORDR repeats the id and ATRINTG is the id times 10, so a copy can be traced to
        // its source: attribute 1 carries 10.
        archive.AddRow("ATTRIBUTES", {{"ATRID", id},
                                      {"ATRMASTERID", master},
                                      {"ATRMASTESSNS", ownerKind},
                                      {"ATRGRPPAGE", page},
                                      {"ATRPAGEORDR", id},
                                      {"ATRKIND", 40},
                                      {"ATRSTRING", text},
                                      {"ATRINTG", id * 10}});
    }
    void AddStamp(int id, int master, int ownerKind, int page, int label = 61, int value = 62)
    {
        // Label 61 and value 62 by default, so a test passing others can tell whose stamp was
        // copied.
        archive.AddRow("STAMPATTRS", {{"STATTRID", id},
                                      {"STMASTERID", master},
                                      {"STMASTESSNS", ownerKind},
                                      {"STGRPPAGE", page},
                                      {"STPAGEORDR", 1},
                                      {"STLABELID", label},
                                      {"STATRVALUEID", value}});
    }

    // ---- what is on disk ----
    std::unique_ptr<vardomel::Table> Saved(const QString& table) const
    {
        // Reads the table file afresh from disk, apart from the pack's memory, so a check sees
        // only what was saved.
        auto rows = std::make_unique<vardomel::Table>();
        QString error;
        EXPECT_TRUE(rows->LoadFromFile(archive.TablePath(table), &error)) << error.toStdString();
        return rows;
    }
    // A row of one saved table; a negative slot means the id was not found, and the thumbnail
    // check reads presence that way.
    struct SavedRow
    {
        // Shared so every row taken from one read keeps that loaded table alive.
        std::shared_ptr<vardomel::Table> table;
        int slot = -1;
        int Int(const char* column) const
        {
            return table->AsInteger(slot, table->RequireField(QString::fromLatin1(column)));
        }
        QString Text(const char* column) const
        {
            return table->AsText(slot, table->RequireField(QString::fromLatin1(column)));
        }
    };
    SavedRow Row(const QString& table, const char* idColumn, int id) const
    {
        // Every call reads the file again, so a check always sees the latest save.
        std::shared_ptr<vardomel::Table> rows = Saved(table);
        return {rows, rows->FindFirst(rows->RequireField(QString::fromLatin1(idColumn)), id)};
    }
    // The saved rows whose column has the value.
    std::vector<SavedRow> RowsWhere(const QString& table, const char* column, int value) const
    {
        std::shared_ptr<vardomel::Table> rows = Saved(table);
        std::vector<SavedRow> found;
        // Rows come in the table's slot order, which the large-folder test compares with the
        // sources' order.
        for (int slot : rows->Find(rows->RequireField(QString::fromLatin1(column)), value))
            found.push_back({rows, slot});
        return found;
    }
    QByteArray Blob(const QString& name) const
    {
        QFile file(archive.BlobFolder() + name);
        // A missing or unreadable file reads as "<missing>", so a check can expect its absence by
        // value.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Snapshot of everything below the table folder, the BLOBs folder included, compared before
    // and after a paste to show that nothing was written.
    DiskState ReadDisk() const { return ReadDiskState(archive.TableFolder()); }
    // Documents 1000 on in the folder, each with a body, an attribute and a stamp, every
    // seventh with a thumbnail.
    void AddDocumentsWithBodies(int folder, int count)
    {
        // With count 300 the ids run from 1000 to 1299 and thumbnails go to i = 0, 7, …, 294, that
        // is 43 of them: 343 body files in all.
        for (int i = 0; i < count; ++i) {
            const int id = 1000 + i;
            AddDocument(id, folder);
            AddDocumentBody(id, QByteArray::number(id));
            if (i % 7 == 0)
                AddThumbnail(id, "thumb " + QByteArray::number(id));
            AddAttribute(20000 + i, id, kDocument, 2, QStringLiteral("a%1").arg(id));
            AddStamp(30000 + i, id, kDocument, 3);
        }
    }
    // Every table in memory holds what its file holds.
    void ExpectMemoryAsOnDisk() const
    {
        // Positions run from 1 to FileCount inclusive; each table is serialised and compared byte
        // for byte with its file, catching memory and disk that differ either way.
        for (int position = 1; position <= TdmFiles::FileCount; ++position) {
            QFile file(files->FilePath(position));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(files->TableOf(position).SaveToBytes(), file.readAll());
        }
    }
    void WriteDisk(const DiskState& state)
    {
        // Puts a snapshot back on disk, resetting the archive before each retried paste.
        ASSERT_TRUE(WriteDiskState(archive.TableFolder(), state));
    }

    TestArchive archive;
    std::unique_ptr<TdmFiles> files;
    std::unique_ptr<TDbpack> pack;
    // Held for the fixture's life, so any time the code reads is the same value in every run.
    vardomel::ScopedClock clock{45123.5};
};

TEST_F(Paste, DocumentWithBodyThumbnailAttributesAndStamp)
{
    AddDocument(600, 302);
    AddDocumentBody(600, "body bytes of 600");
    AddThumbnail(600, "thumb");
    AddAttribute(1, 600, kDocument, 2, "first");
    AddAttribute(2, 600, kDocument, 2, "second");
    AddAttribute(3, 600, kDocument, 5, "another page");
    AddStamp(1, 600, kDocument, 3);
    Load();

    // The arguments are the acting employee, the target id and kind, the new local order, then the
    // source id and kind.
    const int newId = pack->PasteDocuments(kActing, 301, kFolder, 999, 600, kDocument);
    ASSERT_GT(newId, 600);

    const SavedRow copy = Row("DOCUMENTS", "DOCID", newId);
    ASSERT_GE(copy.slot, 0);
    EXPECT_EQ(copy.Int("DOCFOLDID"), 301);
    EXPECT_EQ(copy.Int("DOCLOCORDER"), 999);
    // The copy keeps the source's life state, kind and name, takes the target folder and order
    // 999, gets no successor and records kActing.
    EXPECT_EQ(copy.Int("DOCLIFESTUS"), 1503);
    EXPECT_EQ(copy.Int("DOCSUCSORID"), -1);
    EXPECT_EQ(copy.Int("DOCKINDID"), 5);
    EXPECT_EQ(copy.Int("DOCWHOID"), kActing);
    EXPECT_EQ(copy.Text("DOCNAMELOCAL"), "Document 600");

    EXPECT_EQ(Blob(QStringLiteral("DNT%1.blb").arg(newId)), "body bytes of 600");
    EXPECT_EQ(Blob(QStringLiteral("THB%1.blb").arg(newId)), "thumb");
    // 17 is the length of "body bytes of 600", written into the copy's body row.
    EXPECT_EQ(Row("TEXTDOCS", "TEXTDOCSID", newId).Int("TEXTDOCSIZE"), 17);
    EXPECT_EQ(Row("TEXTDOCS", "TEXTDOCSID", newId).Text("TEXTEXTENT"), "PDF");
    EXPECT_EQ(Row("TXTHUMBS", "THMBID", newId).Int("THMBSIZE"), 5);
    EXPECT_EQ(Row("TXTHUMBS", "THMBID", newId).Text("THMBEXTENT"), "JPG");

    // Only the two page-2 attributes come over, not the one on page 5; the page-3 stamp does.
    QStringList texts;
    for (const SavedRow& a : RowsWhere("ATTRIBUTES", "ATRMASTERID", newId)) {
        EXPECT_EQ(a.Int("ATRMASTESSNS"), kDocument);
        EXPECT_EQ(a.Int("ATRGRPPAGE"), 2);
        texts << a.Text("ATRSTRING");
    }
    EXPECT_EQ(texts, QStringList({"first", "second"}));
    const auto stamps = RowsWhere("STAMPATTRS", "STMASTERID", newId);
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].Int("STGRPPAGE"), 3);
    EXPECT_EQ(stamps[0].Int("STLABELID"), 61);

    // the source keeps everything it had
    EXPECT_EQ(RowsWhere("ATTRIBUTES", "ATRMASTERID", 600).size(), 3u);
    EXPECT_EQ(RowsWhere("STAMPATTRS", "STMASTERID", 600).size(), 1u);
    EXPECT_EQ(Blob("DNT600.blb"), "body bytes of 600");
}

// The writers remember the largest id between inserts; a row that comes by another way in
// between must still count.
TEST_F(Paste, NewIdsFollowRowsWrittenInBetween)
{
    AddDocument(600, 302);
    Load();
    const int first = pack->PasteDocuments(kActing, 301, kFolder, 999, 600, kDocument);
    // 700 is the largest id, 600, plus 100.
    ASSERT_EQ(first, 700);
    vardomel::Table& documents = files->TableOf(TdmFiles::DOCUMENTS_FILE);
    // A row added straight to the table, bypassing the pack, must still lift the next id to 5100.
    const int slot = documents.AppendRow();
    documents.SetInteger(slot, documents.RequireField(QStringLiteral("DOCID")), 5000);
    EXPECT_EQ(pack->PasteDocuments(kActing, 301, kFolder, 999, 600, kDocument), 5100);
    documents.DeleteRow(documents.FindFirst(documents.RequireField(QStringLiteral("DOCID")), 5100));
    documents.DeleteRow(slot);
    // Once 5000 and 5100 are gone the largest id is 700 again, so the next is 800, not a
    // remembered 5200.
    EXPECT_EQ(pack->PasteDocuments(kActing, 301, kFolder, 999, 600, kDocument), 800);
}

TEST_F(Paste, DocumentRefusals)
{
    AddFolder(100, 1);
    AddDocument(600, 302);
    Load();
    struct Case
    {
        int target, targetKind, source, sourceKind, expected;
    };
    // Folders 100 and 42 take no documents; 999 is missing as a folder or as a template; a
    // document target, the missing source 601 or a folder source each give 0.
    const Case cases[] = {
        {100, kFolder, 600, kDocument, TDbpack::kNoDocumentsHere},
        {42, kFolder, 600, kDocument, TDbpack::kNoDocumentsHere},
        {999, kFolder, 600, kDocument, TDbpack::kMissingRecord},
        {999, kTemplate, 600, kDocument, TDbpack::kMissingRecord},
        {301, kDocument, 600, kDocument, 0},
        {301, kFolder, 601, kDocument, 0}, // missing source: nothing pasted
        {301, kFolder, 600, kFolder, 0},
    };
    // Every refusal must leave the disk byte for byte as before.
    const DiskState before = ReadDisk();
    for (const Case& c : cases) {
        // The trace packs target and kind into one number, 1001 for target 100 of kind 1.
        SCOPED_TRACE(c.target * 10 + c.targetKind);
        EXPECT_EQ(
            pack->PasteDocuments(kActing, c.target, c.targetKind, 999, c.source, c.sourceKind),
            c.expected);
    }
    EXPECT_EQ(ReadDisk(), before);
}

TEST_F(Paste, TemplateDocumentIntoFolderTakesItsCategoryTemplatesPages)
{
    AddTemplate(7, 1, 1511);
    AddAttribute(20, 7, kTemplate, 12, "kind attribute");
    AddAttribute(21, 7, kTemplate, 2, "not a template page");
    AddStamp(20, 7, kTemplate, 13, 71, 72);
    AddTemplateDocument(40, 7, 1512, 7, -1, "template body");
    Load();

    // DOCKINDID records template document 40; the extension 9 and the DOT body come from it, and
    // only the category template's page-12 attribute and page-13 stamp come over, moved to pages 2
    // and 3.
    const int newId = pack->PasteDocuments(kActing, 301, kFolder, 3, 40, kTemplateDocument);
    ASSERT_GT(newId, 0);
    const SavedRow copy = Row("DOCUMENTS", "DOCID", newId);
    EXPECT_EQ(copy.Int("DOCKINDID"), 40);
    EXPECT_EQ(copy.Int("DOCLOCORDER"), 3);
    EXPECT_EQ(copy.Int("DOCEXTNID"), 9);
    EXPECT_EQ(Blob(QStringLiteral("DNT%1.blb").arg(newId)), "template body");
    EXPECT_EQ(Row("TEXTDOCS", "TEXTDOCSID", newId).Text("TEXTEXTENT"), "DOT");

    const auto attributes = RowsWhere("ATTRIBUTES", "ATRMASTERID", newId);
    ASSERT_EQ(attributes.size(), 1u);
    EXPECT_EQ(attributes[0].Text("ATRSTRING"), "kind attribute");
    EXPECT_EQ(attributes[0].Int("ATRGRPPAGE"), 2);
    EXPECT_EQ(attributes[0].Int("ATRMASTESSNS"), kDocument);
    const auto stamps = RowsWhere("STAMPATTRS", "STMASTERID", newId);
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].Int("STGRPPAGE"), 3);
    EXPECT_EQ(stamps[0].Int("STATRVALUEID"), 72);

    // the category template still has its rows
    EXPECT_EQ(RowsWhere("ATTRIBUTES", "ATRMASTERID", 7).size(), 2u);
    EXPECT_EQ(RowsWhere("STAMPATTRS", "STMASTERID", 7).size(), 1u);
}

TEST_F(Paste, DocumentIntoTemplateLandsOnTemplatePages)
{
    AddTemplate(7, 1, 1511);
    AddDocument(600, 302);
    AddDocumentBody(600, "abc");
    AddThumbnail(600, "th");
    AddAttribute(1, 600, kDocument, 2);
    AddStamp(1, 600, kDocument, 3);
    Load();

    // Template 7 refuses the document; template 700 takes it as a template document with life
    // state 1514.
    const int newId = pack->PasteDocuments(kActing, 7, kTemplate, 999, 600, kDocument);
    // template ids of 100 or below take no documents
    EXPECT_EQ(newId, TDbpack::kNoDocumentsHere);

    // Loaded again so that the pack sees template 700, added after the first Load.
    AddTemplate(700, 1, 1511);
    Load();
    const int copyId = pack->PasteDocuments(kActing, 700, kTemplate, 999, 600, kDocument);
    ASSERT_GT(copyId, 0);
    const SavedRow copy = Row("TEMPLDOCS", "TMDCID", copyId);
    EXPECT_EQ(copy.Int("TMDCFOLDID"), 700);
    EXPECT_EQ(copy.Int("TMDCLIFESTUS"), 1514);
    EXPECT_EQ(copy.Int("TMDCWHOID"), 55); // the logged-on employee
    EXPECT_EQ(Blob(QStringLiteral("SHL%1.blb").arg(copyId)), "abc");
    EXPECT_EQ(Row("TEMPLBODIES", "TMBDID", copyId).Int("TMBDSIZE"), 3);
    EXPECT_EQ(Row("TEMPLBODIES", "TMBDID", copyId).Int("TMDCID"), copyId);
    // No thumbnail goes with the copy, and the pages move the other way: 2 to 12 and 3 to 13.
    EXPECT_EQ(Blob(QStringLiteral("THB%1.blb").arg(copyId)), "<missing>");
    const auto attributes = RowsWhere("ATTRIBUTES", "ATRMASTERID", copyId);
    ASSERT_EQ(attributes.size(), 1u);
    EXPECT_EQ(attributes[0].Int("ATRGRPPAGE"), 12);
    EXPECT_EQ(attributes[0].Int("ATRMASTESSNS"), kTemplateDocument);
    ASSERT_EQ(RowsWhere("STAMPATTRS", "STMASTERID", copyId).size(), 1u);
    EXPECT_EQ(RowsWhere("STAMPATTRS", "STMASTERID", copyId)[0].Int("STGRPPAGE"), 13);
}

TEST_F(Paste, BrokenTemplateDocumentShortcutsCreateNothing)
{
    AddTemplate(7, 1, 1511);
    // Shortcut 40 points at missing 41, and 42 points at 43, itself a shortcut; both pastes give 0
    // and write nothing.
    AddTemplateDocument(40, 7, 1524, 7, 41); // target missing
    AddTemplateDocument(42, 7, 1524, 7, 43); // shortcut to a shortcut
    AddTemplateDocument(43, 7, 1524, 7, 40);
    AddTemplateDocument(44, 7, 1524, 7, 45); // a working shortcut
    AddTemplateDocument(45, 7, 1512, 7, -1, "real body");
    Load();
    const DiskState before = ReadDisk();
    EXPECT_EQ(pack->PasteDocuments(kActing, 301, kFolder, 1, 40, kTemplateDocument), 0);
    EXPECT_EQ(pack->PasteDocuments(kActing, 301, kFolder, 1, 42, kTemplateDocument), 0);
    EXPECT_EQ(ReadDisk(), before);

    TDOCUMENT loaded;
    TAttributeList attributes;
    TStampList stamps;
    QString body;
    // For the same broken shortcut, loading the copy source reports kMissingRecord, where the
    // paste reports 0.
    EXPECT_EQ(pack->LoadTemplateDocumentCopySource(40, loaded, attributes, stamps, body),
              TDbpack::kMissingRecord);

    const int newId = pack->PasteDocuments(kActing, 301, kFolder, 1, 44, kTemplateDocument);
    ASSERT_GT(newId, 0);
    // Working shortcut 44 takes 45's id as its kind and 45's body.
    EXPECT_EQ(Row("DOCUMENTS", "DOCID", newId).Int("DOCKINDID"), 45);
    EXPECT_EQ(Blob(QStringLiteral("DNT%1.blb").arg(newId)), "real body");
}

TEST_F(Paste, FolderWithSubfoldersDocumentsAndOldVersions)
{
    AddFolder(500, 302, -1, 6);
    AddFolder(510, 500);
    AddAttribute(1, 500, kFolder, 2, "folder attribute");
    AddStamp(1, 510, kFolder, 3);
    AddDocument(600, 500);
    AddDocumentBody(600, "current");
    // Old version 601 of document 600 is copied too, as an ordinary document with no successor.
    AddDocument(601, 500, TDbpack::kOldVersionState, 600);
    AddDocumentBody(601, "older");
    AddDocument(610, 510);
    Load();

    const int newTop = pack->PasteFolders(kActing, 301, kFolder, 999, 500, kFolder);
    // Above 510, the largest folder id present before the paste.
    ASSERT_GT(newTop, 510);
    const SavedRow top = Row("FOLDERS", "FOLDID", newTop);
    EXPECT_EQ(top.Int("FOLDMASTERID"), 301);
    EXPECT_EQ(top.Int("FOLDLOCORDER"), 999);
    EXPECT_EQ(top.Int("FOLDSUCSORID"), 77);
    EXPECT_EQ(top.Text("FOLDPAR3"), "p3");
    EXPECT_EQ(RowsWhere("ATTRIBUTES", "ATRMASTERID", newTop).size(), 1u);

    const auto documents = RowsWhere("DOCUMENTS", "DOCFOLDID", newTop);
    ASSERT_EQ(documents.size(), 2u);
    QSet<QByteArray> bodies;
    for (const SavedRow& d : documents) {
        EXPECT_EQ(d.Int("DOCLIFESTUS"), 1503); // an old version becomes an ordinary document
        EXPECT_EQ(d.Int("DOCSUCSORID"), -1);
        // Every copied document, and every copied subfolder below, takes order 999, not only the
        // top folder.
        EXPECT_EQ(d.Int("DOCLOCORDER"), 999);
        bodies << Blob(QStringLiteral("DNT%1.blb").arg(d.Int("DOCID")));
    }
    EXPECT_EQ(bodies, QSet<QByteArray>({"current", "older"}));

    const auto subfolders = RowsWhere("FOLDERS", "FOLDMASTERID", newTop);
    ASSERT_EQ(subfolders.size(), 1u);
    const int newSub = subfolders[0].Int("FOLDID");
    EXPECT_EQ(subfolders[0].Int("FOLDLOCORDER"), 999);
    EXPECT_EQ(RowsWhere("DOCUMENTS", "DOCFOLDID", newSub).size(), 1u);
    EXPECT_EQ(RowsWhere("STAMPATTRS", "STMASTERID", newSub).size(), 1u);

    // the source tree is untouched
    EXPECT_EQ(RowsWhere("DOCUMENTS", "DOCFOLDID", 500).size(), 2u);
    EXPECT_EQ(Row("FOLDERS", "FOLDID", 510).Int("FOLDMASTERID"), 500);
}

TEST_F(Paste, FolderNeverIntoItselfOrBelowItself)
{
    AddFolder(500, 302);
    AddFolder(510, 500);
    AddFolder(520, 510);
    Load();
    const DiskState before = ReadDisk();
    // 500 is the source itself, and 510 and 520 lie below it; each is refused before anything is
    // written.
    for (int target : {500, 510, 520}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(pack->PasteFolders(kActing, target, kFolder, 999, 500, kFolder),
                  TDbpack::kDestinationInSource);
    }
    EXPECT_EQ(pack->PasteFolders(kActing, 999, kFolder, 999, 500, kFolder),
              TDbpack::kMissingRecord);
    // A document kind target or the missing source 404 gives 0.
    EXPECT_EQ(pack->PasteFolders(kActing, 301, kDocument, 999, 500, kFolder), 0);
    EXPECT_EQ(pack->PasteFolders(kActing, 301, kFolder, 999, 404, kFolder), 0);
    EXPECT_EQ(ReadDisk(), before);

    // the parent of the source is a fine target
    EXPECT_GT(pack->PasteFolders(kActing, 302, kFolder, 999, 510, kFolder), 0);
}

TEST_F(Paste, FolderOfLibraryCategoryBecomesANewLibrary)
{
    AddFolder(500, 302, TDbpack::kLibraryCategory);
    Load();
    // A library-category folder gets an id between 12 and 99 and keeps its category.
    const int newId = pack->PasteFolders(kActing, 301, kFolder, 999, 500, kFolder);
    EXPECT_GE(newId, 12);
    EXPECT_LE(newId, 99);
    EXPECT_EQ(Row("FOLDERS", "FOLDID", newId).Int("FOLDCATEGORY"), TDbpack::kLibraryCategory);
}

// A library holds no documents: a folder whose copy becomes one is refused with its documents,
// whole; its subfolders are ordinary folders and keep theirs.
TEST_F(Paste, AFolderWhoseCopyBecomesALibraryTakesNoDocumentsOfItsOwn)
{
    AddFolder(500, 302, TDbpack::kLibraryCategory);
    AddDocument(600, 500);
    AddDocumentBody(600, "body");
    AddFolder(520, 302, TDbpack::kLibraryCategory);
    AddFolder(530, 520);
    AddDocument(630, 530);
    Load();
    const DiskState before = ReadDisk();

    // Folder 500 holds document 600, so the whole paste is refused and memory is left equal to the
    // disk.
    EXPECT_EQ(pack->PasteFolders(kActing, 301, kFolder, 999, 500, kFolder),
              TDbpack::kNoDocumentsHere);
    EXPECT_EQ(ReadDisk(), before);
    ExpectMemoryAsOnDisk();

    const int library = pack->PasteFolders(kActing, 301, kFolder, 999, 520, kFolder);
    EXPECT_GE(library, 12);
    EXPECT_LE(library, 99);
    EXPECT_TRUE(RowsWhere("DOCUMENTS", "DOCFOLDID", library).empty());
    const auto below = RowsWhere("FOLDERS", "FOLDMASTERID", library);
    ASSERT_EQ(below.size(), 1u);
    // Subfolder 530 gets an ordinary id above kLastSystemFolder and keeps document 630.
    EXPECT_GT(below[0].Int("FOLDID"), TDbpack::kLastSystemFolder);
    EXPECT_EQ(RowsWhere("DOCUMENTS", "DOCFOLDID", below[0].Int("FOLDID")).size(), 1u);
}

// A source body that the readers count as none, because it is a folder, a link or a special
// file, cannot be copied: the paste fails, names the file and leaves nothing, on every road.
TEST_F(Paste, ASourceBodyThatCannotBeCopiedFailsThePasteWholeAndIsNamed)
{
    AddFolder(500, 302);
    AddDocument(600, 500);
    AddDocumentBody(600, "body");
    AddDocument(601, 302);
    AddDocumentBody(601, "body");
    AddDocument(602, 302);
    AddDocumentBody(602, "body");
    AddThumbnail(602, "thumb");
    AddTemplate(7, 1, 1511);
    AddTemplate(150, 1, 1511);
    AddTemplateDocument(700, 7, 1512, 7, -1, "form");
    // A plain file outside the blob folder, the target of the links below.
    const QString outside = archive.ProgramFolder() + "/outside.pdf";
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not the archive's");
    }
    // Puts a directory, a symbolic link or a named pipe at a body's path in place of the file.
    const auto replace = [&](const QString& name, const std::function<bool(QByteArray)>& make) {
        const QString path = archive.BlobFolder() + name;
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(make(QFile::encodeName(path))) << name.toStdString();
    };
    replace("DNT600.blb", [](QByteArray p) { return ::mkdir(p.constData(), 0700) == 0; });
    replace("DNT601.blb", [&](QByteArray p) { return QFile::link(outside, QFile::decodeName(p)); });
    replace("THB602.blb", [](QByteArray p) { return ::mkfifo(p.constData(), 0600) == 0; });
    replace("SHL700.blb", [&](QByteArray p) { return QFile::link(outside, QFile::decodeName(p)); });
    Load();
    const DiskState before = ReadDisk();

    const struct
    {
        const char* name;
        int target, targetKind, source, sourceKind;
        const char* file;
    } cases[] = {
        {"body is a folder", 301, kFolder, 600, kDocument, "DNT600.blb"},
        {"a folder holding it", 301, kFolder, 500, kFolder, "DNT600.blb"},
        {"body is a link", 301, kFolder, 601, kDocument, "DNT601.blb"},
        {"thumbnail is a pipe", 301, kFolder, 602, kDocument, "THB602.blb"},
        {"template body is a link", 301, kFolder, 700, kTemplateDocument, "SHL700.blb"},
        {"the same into a template", 150, kTemplate, 700, kTemplateDocument, "SHL700.blb"},
    };
    // Every case runs on the same loaded pack, so each refusal must also leave memory as it was
    // for the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int result =
            c.sourceKind == kFolder
                ? pack->PasteFolders(kActing, c.target, c.targetKind, 999, c.source, c.sourceKind)
                : pack->PasteDocuments(kActing, c.target, c.targetKind, 999, c.source,
                                       c.sourceKind);
        EXPECT_EQ(result, TDbpack::kBodyNotPlainFile);
        // The message names the offending body's full path: for the folder case the body of its
        // document, and for the template cases the SHL file.
        EXPECT_TRUE(pack->LastFileError().contains(archive.BlobFolder() + c.file))
            << pack->LastFileError().toStdString();
        EXPECT_EQ(ReadDisk(), before);
        ExpectMemoryAsOnDisk();
    }
}

// A pasted body may share its file with the source's (a second name, where the file system
// makes one, else a copy of the bytes): either way a new body stored for one document, or the
// removal of one, leaves the other's as it was.
TEST_F(Paste, APastedBodyStaysItsOwnWhenEitherDocumentChanges)
{
    AddDocument(600, 302);
    AddDocumentBody(600, "body bytes of 600");
    AddThumbnail(600, "thumb");
    Load();
    const QString changed = archive.ProgramFolder() + "/changed.pdf";
    {
        QFile file(changed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("changed bytes");
    }
    // 0 lets the link step succeed, EPERM and EMLINK refuse it; each round pastes the source, then
    // pastes the copy.
    for (const int refused : {0, EPERM, EMLINK}) {
        SCOPED_TRACE(refused == 0 ? "linked" : refused == EPERM ? "no links" : "too many links");
        // The hook's return value is taken as the error of that file step, 0 meaning none.
        vardomel::SetFileFaultHook([refused](vardomel::FileStep step, const QByteArray&) {
            return step == vardomel::FileStep::Link ? refused : 0;
        });
        const int first = pack->PasteDocuments(kActing, 301, kFolder, 999, 600, kDocument);
        const int second = pack->PasteDocuments(kActing, 301, kFolder, 999, first, kDocument);
        vardomel::SetFileFaultHook({});
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);
        EXPECT_EQ(Blob(QStringLiteral("DNT%1.blb").arg(second)), "body bytes of 600");
        EXPECT_EQ(Blob(QStringLiteral("THB%1.blb").arg(second)), "thumb");

        // A new body for the first copy must leave 600 and the second copy with the old bytes,
        // whether their files were linked or copied.
        ASSERT_GT(pack->FileToDocumentBody(kActing, first, changed, "PDF"), 0);
        EXPECT_EQ(Blob(QStringLiteral("DNT%1.blb").arg(first)), "changed bytes");
        EXPECT_EQ(Blob("DNT600.blb"), "body bytes of 600");
        EXPECT_EQ(Blob(QStringLiteral("DNT%1.blb").arg(second)), "body bytes of 600");

        // Deleting the first copy removes only its own file name.
        ASSERT_GE(pack->DeleteDocument(kActing, first, kDocument), 0);
        EXPECT_EQ(Blob(QStringLiteral("DNT%1.blb").arg(first)), "<missing>");
        EXPECT_EQ(Blob("DNT600.blb"), "body bytes of 600");
        EXPECT_EQ(Blob(QStringLiteral("DNT%1.blb").arg(second)), "body bytes of 600");
        EXPECT_EQ(Blob(QStringLiteral("THB%1.blb").arg(second)), "thumb");
        ExpectMemoryAsOnDisk();
    }
}

// The bodies of a large folder are checked side by side: the problem reported is still the
// first in the documents' order, whichever is found first, and nothing is written. Once the
// problems are gone every document is pasted with its body, thumbnail, attributes and stamps,
// in order.
TEST_F(Paste, ALargeFolderNamesTheFirstBodyThatCannotBeCopied)
{
    constexpr int kDocuments = 400;
    AddFolder(500, 302);
    AddDocumentsWithBodies(500, kDocuments);
    const QString outside = archive.ProgramFolder() + "/outside.pdf";
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not the archive's");
    }
    const auto linkOutside = [&](const QString& name) {
        ASSERT_TRUE(QFile::remove(archive.BlobFolder() + name));
        ASSERT_TRUE(QFile::link(outside, archive.BlobFolder() + name));
    };
    linkOutside("DNT1350.blb"); // late in the folder, in another run than the first problem
    linkOutside("THB1301.blb"); // the first in the documents' order
    linkOutside("DNT1302.blb");
    Load();
    const DiskState before = ReadDisk();

    // The expected name is THB1301, the first problem in document order, although DNT1302 and
    // DNT1350 fail as well.
    EXPECT_EQ(pack->PasteFolders(kActing, 301, kFolder, 999, 500, kFolder),
              TDbpack::kBodyNotPlainFile);
    EXPECT_TRUE(pack->LastFileError().contains(archive.BlobFolder() + "THB1301.blb"))
        << pack->LastFileError().toStdString();
    EXPECT_EQ(ReadDisk(), before);
    ExpectMemoryAsOnDisk();

    // The three bad entries become plain files holding their own names, so the second paste
    // succeeds.
    for (const char* name : {"DNT1350.blb", "THB1301.blb", "DNT1302.blb"}) {
        ASSERT_TRUE(QFile::remove(archive.BlobFolder() + name));
        QFile file(archive.BlobFolder() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name);
    }
    const int copy = pack->PasteFolders(kActing, 301, kFolder, 999, 500, kFolder);
    ASSERT_GT(copy, 0);
    const std::vector<SavedRow> documents = RowsWhere("DOCUMENTS", "DOCFOLDID", copy);
    ASSERT_EQ(documents.size(), std::size_t(kDocuments));
    for (int i = 0; i < kDocuments; ++i) {
        const int source = 1000 + i;
        // Entry i matches source 1000+i because rows come back in slot order and the copy is
        // written in the sources' order.
        const int pasted = documents[std::size_t(i)].Int("DOCID");
        SCOPED_TRACE(source);
        EXPECT_EQ(documents[std::size_t(i)].Text("DOCCODELOCAL"),
                  QStringLiteral("C-%1").arg(source));
        EXPECT_EQ(Blob(QStringLiteral("DNT%1.blb").arg(pasted)),
                  Blob(QStringLiteral("DNT%1.blb").arg(source)));
        // Thumbnails exist for every seventh document and for 301, whose linked thumbnail was
        // replaced by a plain file.
        EXPECT_EQ(Row("TXTHUMBS", "THMBID", pasted).slot >= 0, i % 7 == 0 || i == 301);
        const std::vector<SavedRow> attributes = RowsWhere("ATTRIBUTES", "ATRMASTERID", pasted);
        ASSERT_EQ(attributes.size(), 1u);
        EXPECT_EQ(attributes.front().Text("ATRSTRING"), QStringLiteral("a%1").arg(source));
        EXPECT_EQ(RowsWhere("STAMPATTRS", "STMASTERID", pasted).size(), 1u);
    }
    ExpectMemoryAsOnDisk();
}

// A folder of many bodies has them linked at their own names on another thread, once their
// names are declared, while its attributes and stamps are written. The declaration failing,
// a copy failing early, in the middle or last, or a row of the attributes failing meanwhile,
// fails the paste whole: the failing file is named, and neither a row nor a file, declaration
// or body, is left of it.
TEST_F(Paste, AFolderOfManyBodiesFailsWholeWhereverItsCopiesOrRowsFail)
{
    constexpr int kDocuments = 300; // 343 copies with the thumbnails: linked aside
    AddFolder(500, 302);
    AddDocumentsWithBodies(500, kDocuments);
    const DiskState before = ReadDisk();
    // A failed paste returns a negative value, and both disk and memory must equal the state
    // before it.
    const auto expectNothingLeft = [&](int result) {
        EXPECT_LT(result, 0);
        EXPECT_EQ(ReadDisk(), before);
        ExpectMemoryAsOnDisk();
    };

    // A paste whose file step that `fails` picks fails: the failing file is named.
    const auto pasteFailingAt =
        [&](const std::function<bool(vardomel::FileStep, const QByteArray&)>& fails) {
            Load();
            QByteArray failedAt;
            // The hook records the path it fails and answers ENOSPC, so the message can be checked
            // to name that very file.
            vardomel::SetFileFaultHook([&](vardomel::FileStep step, const QByteArray& path) {
                if (!fails(step, path))
                    return 0;
                failedAt = path;
                return ENOSPC;
            });
            const int result = pack->PasteFolders(kActing, 301, kFolder, 999, 500, kFolder);
            vardomel::SetFileFaultHook({});
            // An empty failedAt would mean the chosen step never ran, and the case would prove
            // nothing.
            ASSERT_FALSE(failedAt.isEmpty());
            EXPECT_TRUE(pack->LastFileError().contains(QString::fromUtf8(failedAt)))
                << pack->LastFileError().toStdString();
            expectNothingLeft(result);
        };

    // Fails the 1st, 170th and 343rd link: the first, a middle and the last of the 343 body
    // copies.
    for (const int failingLink : {1, 170, 343}) {
        SCOPED_TRACE("failing link " + std::to_string(failingLink));
        int links = 0;
        pasteFailingAt([&](vardomel::FileStep step, const QByteArray&) {
            return step == vardomel::FileStep::Link && ++links == failingLink;
        });
    }
    // Fails the write or the flush of the declaration file, recognised by IsDeclarationName.
    for (const vardomel::FileStep failing :
         {vardomel::FileStep::Write, vardomel::FileStep::Flush}) {
        SCOPED_TRACE("failing declaration step " + std::to_string(int(failing)));
        pasteFailingAt([&](vardomel::FileStep step, const QByteArray& path) {
            return step == failing && vardomel::FileCommit::IsDeclarationName(
                                          QFileInfo(QString::fromUtf8(path)).fileName());
        });
    }
    // Fails the 1st, 150th or 300th row written to the attribute table.
    for (const int failingRow : {1, 150, kDocuments}) {
        SCOPED_TRACE("failing attribute row " + std::to_string(failingRow));
        Load();
        int result = 0;
        {
            // Scoped so the row faults are gone before the disk is read.
            RowFaults rows(RowFaults::Only(files->TableOf(TdmFiles::ATTRIBUTES_FILE)), failingRow);
            result = pack->PasteFolders(kActing, 301, kFolder, 999, 500, kFolder);
            EXPECT_TRUE(rows.Fired());
        }
        expectNothingLeft(result);
    }
}

// A paste of many bodies makes them at their own names before it is decided. A crash just
// before the decision leaves them on the disk with their declaration; the next start removes
// both, and the archive reads as before the paste.
TEST_F(Paste, AFolderOfManyBodiesCutShortBeforeItsDecisionLeavesNothingAfterTheNextStart)
{
    AddFolder(500, 302);
    AddDocumentsWithBodies(500, 300); // 343 copies with the thumbnails
    Load();
    const DiskState before = ReadDisk();
    DiskState atTheDecision;
    // Snapshots the disk at the first write of commit.jrn or commit.rec and fails nothing.
    vardomel::SetFileFaultHook([&](vardomel::FileStep step, const QByteArray& path) {
        if (step == vardomel::FileStep::Write && atTheDecision.isEmpty() &&
            (path.endsWith("/commit.jrn") || path.endsWith("/commit.rec")))
            atTheDecision = ReadDisk();
        return 0;
    });
    const int pasted = pack->PasteFolders(kActing, 301, kFolder, 999, 500, kFolder);
    vardomel::SetFileFaultHook({});
    ASSERT_GT(pasted, 0) << pack->LastFileError().toStdString();
    ASSERT_FALSE(atTheDecision.isEmpty());
    int declarations = 0;
    int newBodies = 0;
    // At that moment there must be one declaration and all 343 new bodies under their final names,
    // none under a temporary name.
    for (const QString& path : atTheDecision.keys()) {
        const QString name = QFileInfo(path).fileName();
        declarations += vardomel::FileCommit::IsDeclarationName(name) ? 1 : 0;
        EXPECT_FALSE(path.startsWith("BLOBs/") && vardomel::FileCommit::IsTemporaryName(name))
            << path.toStdString();
        newBodies += path.startsWith("BLOBs/") && !before.contains(path) ? 1 : 0;
    }
    EXPECT_EQ(declarations, 1);
    EXPECT_EQ(newBodies, 343);

    // Drops pack and module, writes the snapshot back as if the program had stopped there, and
    // loads again: the start must remove the bodies and their declaration.
    pack.reset();
    files.reset();
    ASSERT_TRUE(WriteDiskState(archive.TableFolder(), atTheDecision));
    Load();
    EXPECT_EQ(ReadDisk(), before);
    ExpectMemoryAsOnDisk();
}

// A template shortcut has no body of its own: the paste reads its template's, and so does the
// check before it. A file lying in the body folder under the shortcut's own id is never read:
// it neither stops the paste nor stands in for a template body that cannot be copied.
TEST_F(Paste, ATemplateShortcutsBodyIsCheckedAsItsTemplatesBody)
{
    AddTemplate(7, 1, 1511);
    AddTemplateDocument(700, 7, 1512, 7, -1, "form");
    AddTemplateDocument(701, 7, 1524, 7, 700); // shortcut to 700
    AddTemplateDocument(702, 7, 1512, 7, -1, "other form");
    AddTemplateDocument(703, 7, 1524, 7, 702); // shortcut to 702, whose body is a folder
    // SHL702 becomes a directory, and so does SHL701, a file at the shortcut's own id; pasting 701
    // must take 700's body, while pasting 703 must fail naming SHL702.
    ASSERT_TRUE(QFile::remove(archive.BlobFolder() + "SHL702.blb"));
    for (const char* name : {"SHL701.blb", "SHL702.blb"})
        ASSERT_EQ(::mkdir(QFile::encodeName(archive.BlobFolder() + name).constData(), 0700), 0);
    Load();

    const int newId = pack->PasteDocuments(kActing, 301, kFolder, 1, 701, kTemplateDocument);
    ASSERT_GT(newId, 0) << pack->LastFileError().toStdString();
    EXPECT_EQ(Blob(QStringLiteral("DNT%1.blb").arg(newId)), "form");

    const DiskState before = ReadDisk();
    EXPECT_EQ(pack->PasteDocuments(kActing, 301, kFolder, 1, 703, kTemplateDocument),
              TDbpack::kBodyNotPlainFile);
    EXPECT_TRUE(pack->LastFileError().contains(archive.BlobFolder() + "SHL702.blb"))
        << pack->LastFileError().toStdString();
    EXPECT_EQ(ReadDisk(), before);
}

TEST_F(Paste, AnUnreadableSourceBodyFailsThePasteWholeAndIsNamed)
{
    // Permissions are cleared on the body; the superuser ignores them, so the test is skipped
    // there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every file";
    AddDocument(600, 302);
    AddDocumentBody(600, "body");
    const QString body = archive.BlobFolder() + "DNT600.blb";
    ASSERT_TRUE(QFile::setPermissions(body, QFile::Permissions()));
    Load();
    const DiskState before = ReadDisk();

    // An unreadable body gives kMissingRecord, not kBodyNotPlainFile, and the message is the path
    // followed by the system's error text.
    EXPECT_EQ(pack->PasteDocuments(kActing, 301, kFolder, 999, 600, kDocument),
              TDbpack::kMissingRecord);
    EXPECT_EQ(pack->LastFileError(), "Cannot read \"" + body + "\": Permission denied");
    EXPECT_EQ(ReadDisk(), before);
    ExpectMemoryAsOnDisk();
}

// A body copy that fails on a full disk names the new body file and the reason.
TEST_F(Paste, AFailedBodyWriteNamesTheFile)
{
    AddDocument(600, 302);
    AddDocumentBody(600, "body");
    Load();
    const DiskState before = ReadDisk();
    int result = 0;
    {
        // One failing file step during the paste; the new body's id is not known beforehand, so
        // only the start and end of the message are checked.
        FileFaults faults(1);
        result = pack->PasteDocuments(kActing, 301, kFolder, 999, 600, kDocument);
    }
    EXPECT_EQ(result, TDbpack::kCopyFailed);
    EXPECT_TRUE(pack->LastFileError().startsWith("Cannot write \"" + archive.BlobFolder() + "DNT"));
    EXPECT_TRUE(pack->LastFileError().endsWith(".blb\": No space left on device"))
        << pack->LastFileError().toStdString();
    EXPECT_EQ(ReadDisk(), before);
}

TEST_F(Paste, TemplateTreeIntoFolderWithShortcutBackToItself)
{
    AddTemplate(7, 1, 1511);
    AddAttribute(20, 7, kTemplate, 12, "of the kind");
    AddTemplate(200, 7, 1513, -1, 7);
    AddTemplate(210, 200, 1513, -1, 7);
    // 220 leads back to 200 and 230 to missing 999; the copy keeps 210 and its form, makes nothing
    // for 230, and does not follow 220.
    AddTemplate(220, 210, 1523, 200); // leads back to the template being pasted
    AddTemplate(230, 200, 1523, 999); // broken: skipped
    AddTemplateDocument(240, 210, 1512, 7, -1, "form body");
    Load();

    const int newTop = pack->PasteFolders(kActing, 301, kFolder, 5, 200, kTemplate);
    ASSERT_GT(newTop, 0);
    const SavedRow top = Row("FOLDERS", "FOLDID", newTop);
    // The new folder's category records the pasted template's id, 200.
    EXPECT_EQ(top.Int("FOLDCATEGORY"), 200);
    EXPECT_EQ(top.Int("FOLDLIFESTTUS"), 1503);
    EXPECT_EQ(top.Int("FOLDLOCORDER"), 5);
    // a template onto an archive folder takes its category template's rows
    ASSERT_EQ(RowsWhere("ATTRIBUTES", "ATRMASTERID", newTop).size(), 1u);
    EXPECT_EQ(RowsWhere("ATTRIBUTES", "ATRMASTERID", newTop)[0].Int("ATRGRPPAGE"), 2);

    const auto below = RowsWhere("FOLDERS", "FOLDMASTERID", newTop);
    ASSERT_EQ(below.size(), 1u); // 210; the broken shortcut made nothing
    const int newSub = below[0].Int("FOLDID");
    EXPECT_TRUE(RowsWhere("FOLDERS", "FOLDMASTERID", newSub).empty()) << "the loop was followed";
    const auto documents = RowsWhere("DOCUMENTS", "DOCFOLDID", newSub);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].Int("DOCKINDID"), 240);
    EXPECT_EQ(Blob(QStringLiteral("DNT%1.blb").arg(documents[0].Int("DOCID"))), "form body");
}

TEST_F(Paste, FolderIntoTemplate)
{
    AddTemplate(700, 1, 1511);
    AddFolder(500, 302);
    AddAttribute(1, 500, kFolder, 2);
    AddDocument(600, 500);
    AddDocumentBody(600, "xyz");
    Load();
    // The folder becomes template 1513 with category -1 below 700; its page-2 attribute moves to
    // page 12, and its document becomes a template document 1514 with an SHL body.
    const int newId = pack->PasteFolders(kActing, 700, kTemplate, 999, 500, kFolder);
    ASSERT_GT(newId, 0);
    const SavedRow copy = Row("TEMPLATES", "TEMPLID", newId);
    EXPECT_EQ(copy.Int("TEMPLMASTERID"), 700);
    EXPECT_EQ(copy.Int("TEMPLLIFESTTUS"), 1513);
    EXPECT_EQ(copy.Int("TEMPLCATEGORY"), -1);
    EXPECT_EQ(RowsWhere("ATTRIBUTES", "ATRMASTERID", newId)[0].Int("ATRGRPPAGE"), 12);
    const auto documents = RowsWhere("TEMPLDOCS", "TMDCFOLDID", newId);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].Int("TMDCLIFESTUS"), 1514);
    EXPECT_EQ(Blob(QStringLiteral("SHL%1.blb").arg(documents[0].Int("TMDCID"))), "xyz");
}

TEST_F(Paste, AttributeAndStampRows)
{
    AddDocument(600, 302);
    AddAttribute(1, 302, kFolder, 2, "copied text");
    AddStamp(5, 302, kFolder, 3, 81, 82);
    Load();

    // With 3 the source is attribute row 1, with 4 stamp row 5; both are copied onto document 600.
    EXPECT_EQ(pack->PasteAttributeOrStamp(kActing, 3, 600, kDocument, 1), 0);
    EXPECT_EQ(pack->PasteAttributeOrStamp(kActing, 4, 600, kDocument, 5), 0);
    const auto attributes = RowsWhere("ATTRIBUTES", "ATRMASTERID", 600);
    ASSERT_EQ(attributes.size(), 1u);
    EXPECT_EQ(attributes[0].Text("ATRSTRING"), "copied text");
    // 10 is the source attribute's id 1 times 10, carried over.
    EXPECT_EQ(attributes[0].Int("ATRINTG"), 10);
    EXPECT_EQ(attributes[0].Int("ATRMASTESSNS"), kDocument);
    const auto stamps = RowsWhere("STAMPATTRS", "STMASTERID", 600);
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].Int("STLABELID"), 81);
    EXPECT_EQ(stamps[0].Int("STATRVALUEID"), 82);
    EXPECT_EQ(stamps[0].Int("STGRPPAGE"), 3);
    EXPECT_EQ(Row("STAMPATTRS", "STATTRID", 5).Int("STMASTERID"), 302); // the source stays

    // A missing target, a template kind target or a missing stamp each give kMissingRecord; 7
    // pastes nothing and returns 0.
    EXPECT_EQ(pack->PasteAttributeOrStamp(kActing, 3, 999, kDocument, 1), TDbpack::kMissingRecord);
    EXPECT_EQ(pack->PasteAttributeOrStamp(kActing, 3, 600, kTemplate, 1), TDbpack::kMissingRecord);
    EXPECT_EQ(pack->PasteAttributeOrStamp(kActing, 4, 600, kDocument, 9), TDbpack::kMissingRecord);
    EXPECT_EQ(pack->PasteAttributeOrStamp(kActing, 7, 600, kDocument, 1), 0);
}

TEST_F(Paste, PasteTemplateOntoItselfAndMissingEnds)
{
    AddFolder(500, 302);
    Load();
    // The same folder on both sides gives kWrongParameters; with the first id missing the result
    // is 0, with the second kMissingRecord.
    EXPECT_EQ(pack->PasteTemplate(kActing, 500, kFolder, 500, kFolder), TDbpack::kWrongParameters);
    EXPECT_EQ(pack->PasteTemplate(kActing, 404, kFolder, 500, kFolder), 0);
    EXPECT_EQ(pack->PasteTemplate(kActing, 500, kFolder, 404, kFolder), TDbpack::kMissingRecord);
}

TEST_F(Paste, IsAncestor)
{
    AddFolder(310, 300);
    AddFolder(320, 310);
    AddFolder(330, 331); // 330 and 331 form a loop
    AddFolder(331, 330);
    AddFolder(340, 404);     // its parent is missing
    AddTemplate(7, 5, 1511); // a top template counts as below 1
    AddTemplate(8, 7, 1513);
    Load();
    struct Case
    {
        int start, candidate, kind, expected;
    };
    // 320 walks 310, 300, 1: meeting the candidate returns it, and reaching the root returns 1.
    // The loop 330/331, the missing parent of 340 and the missing start 999 give
    // kArchiveIntegrity, and a document kind gives kWrongParameters.
    const Case cases[] = {
        {320, 300, kFolder, 300},
        {320, 310, kFolder, 310},
        {320, 320, kFolder, 320},
        {320, 200, kFolder, 1},
        {330, 200, kFolder, TDbpack::kArchiveIntegrity},
        {340, 200, kFolder, TDbpack::kArchiveIntegrity},
        {999, 200, kFolder, TDbpack::kArchiveIntegrity},
        {8, 7, kTemplate, 7},
        {8, 5, kTemplate, 1},
        {320, 300, kDocument, TDbpack::kWrongParameters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.candidate));
        EXPECT_EQ(pack->IsAncestor(c.start, c.candidate, c.kind), c.expected);
    }
}

// Every step of the file layer fails in turn during a folder paste: the disk then holds the
// archive before or after the paste, never a part of it, and memory equals the disk.
TEST_F(Paste, FailedFolderPasteLeavesNothing)
{
    AddFolder(500, 302);
    AddFolder(510, 500);
    AddDocument(600, 500);
    AddDocumentBody(600, "body");
    AddThumbnail(600, "th");
    AddAttribute(1, 600, kDocument, 2);
    AddStamp(1, 510, kFolder, 3);
    AddDocument(610, 510);
    AddDocumentBody(610, "second body");
    const DiskState before = ReadDisk();
    Load();
    // A first paste with no faults shows what the disk holds after a successful paste.
    ASSERT_GT(pack->PasteFolders(kActing, 301, kFolder, 999, 500, kFolder), 0);
    const DiskState after = ReadDisk();

    // Each round restores the disk, fails only the given step and pastes again; the loop ends at
    // the first round whose fault never fired, once every step has been tried.
    for (int step = 1;; ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        WriteDisk(before);
        Load();
        int result = 0;
        bool fired = false;
        {
            FileFaults faults(step);
            result = pack->PasteFolders(kActing, 301, kFolder, 999, 500, kFolder);
            fired = faults.Fired();
        }
        if (vardomel::WriteRefusal::IsRefused()) {
            // A folder flush failed once the paste was decided: reported as failed, and the
            // next start finds it whole.
            EXPECT_LE(result, 0);
            vardomel::WriteRefusal::ResetForTests(); // the program is started again
            Load();
            EXPECT_EQ(ReadDisk(), after);
            ExpectMemoryAsOnDisk();
            continue;
        }
        const DiskState now = ReadDisk();
        // Otherwise the disk is untouched or holds the whole paste, and it holds the paste exactly
        // when the result is positive.
        EXPECT_TRUE(now == before || now == after) << "a part of the paste reached the disk";
        EXPECT_EQ(now == after, result > 0);
        ExpectMemoryAsOnDisk();
        if (!fired)
            break;
    }
}

} // namespace
