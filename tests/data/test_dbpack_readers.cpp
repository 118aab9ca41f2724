#include "archivefixture.h"

#include "data/uDBpack.h"
#include "data/uDmFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <tuple>

namespace {

using vardomel::ClientDataSet;

class DbpackReaders : public ::testing::Test
{
protected:
    void Load()
    {
        QString error;
        ASSERT_TRUE(files.DataModuleCreate(&error)) << error.toStdString();
        pack = std::make_unique<TDbpack>(files);
    }

    std::unique_ptr<TDOCUMENT> ReadDocument(int id)
    {
        ClientDataSet& documents = files.DataSet("DOCUMENTS");
        EXPECT_TRUE(documents.Locate("DOCID", id));
        return pack->ReadDocumentRow(documents);
    }

    std::unique_ptr<TDOCUMENT> ReadTemplateDocument(int id)
    {
        ClientDataSet& documents = files.DataSet("TEMPLDOCS");
        EXPECT_TRUE(documents.Locate("TMDCID", id));
        return pack->ReadTemplateDocumentRow(documents);
    }

    TestArchive archive;
    TdmFiles files{archive.ProgramFolder()};
    std::unique_ptr<TDbpack> pack;
};

TEST_F(DbpackReaders, DocumentBodyNeedsBothTheFileAndItsRow)
{
    // id, body file size (0: none), TEXTDOCS row, expected size, expected extension
    const struct
    {
        int id;
        int fileSize;
        bool row;
        qint64 size;
        const char* extension;
    } cases[] = {
        {101, 1500, true, 1500, ".PDF"},
        {102, 1500, false, 0, ""},
        {103, 0, true, 0, ""},
        {104, -1, true, 0, ""}, // an empty file
    };
    for (const auto& c : cases) {
        archive.AddRow("DOCUMENTS", {{"DOCID", c.id}, {"DOCFOLDID", 5}, {"DOCNAMELOCAL", "Doc"}});
        if (c.row)
            archive.AddRow("TEXTDOCS",
                           {{"TEXTDOCSID", c.id}, {"TEXTDOCSIZE", 1}, {"TEXTEXTENT", ".PDF"}});
        if (c.fileSize != 0)
            archive.WriteBlob(QStringLiteral("DNT%1.blb").arg(c.id), std::max(c.fileSize, 0));
    }
    Load();
    // A read of many documents asks for the sizes through a handle on the body folder.
    for (const bool throughHandle : {false, true}) {
        std::optional<TDbpack::BodyFolderOpen> handle;
        if (throughHandle)
            handle.emplace(*pack);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.id << (throughHandle ? " through the handle" : ""));
            const auto document = ReadDocument(c.id);
            EXPECT_EQ(document->DOCID, c.id);
            EXPECT_EQ(document->DOCFOLDID, 5);
            EXPECT_EQ(document->DOCNAMELOCAL.str(), QStringLiteral("Doc"));
            EXPECT_EQ(document->BodySize, c.size);
            EXPECT_EQ(document->BodyExtension.str(), QString::fromLatin1(c.extension));
            EXPECT_EQ(document->ThumbSize, 0);
            EXPECT_TRUE(document->ThumbExtension.isEmpty());
        }
    }
}

TEST_F(DbpackReaders, DocumentThumbnailComesFromItsOwnFileAndRow)
{
    archive.AddRow("DOCUMENTS", {{"DOCID", 201}});
    archive.AddRow("TXTHUMBS", {{"THMBID", 201}, {"THMBSIZE", 9}, {"THMBEXTENT", ".JPG"}});
    archive.WriteBlob("THB201.blb", 77);
    archive.WriteBlob("DNT201.blb", 10); // a body without a TEXTDOCS row
    Load();
    const auto document = ReadDocument(201);
    EXPECT_EQ(document->ThumbSize, 77);
    EXPECT_EQ(document->ThumbExtension.str(), QStringLiteral(".JPG"));
    EXPECT_EQ(document->BodySize, 0);
}

TEST_F(DbpackReaders, ALinkOrAFolderInPlaceOfABodyIsNoBody)
{
    for (const int id : {501, 502, 503}) {
        archive.AddRow("DOCUMENTS", {{"DOCID", id}});
        archive.AddRow("TEXTDOCS", {{"TEXTDOCSID", id}, {"TEXTEXTENT", ".PDF"}});
    }
    archive.WriteBlob("DNT501.blb", 40);
    archive.WriteBlob("elsewhere.bin", 40);
    ASSERT_TRUE(
        QFile::link(archive.BlobFolder() + "elsewhere.bin", archive.BlobFolder() + "DNT502.blb"));
    ASSERT_TRUE(QDir().mkdir(archive.BlobFolder() + "DNT503.blb"));
    Load();
    // id, expected size, expected extension
    const std::tuple<int, qint64, const char*> cases[] = {
        {501, 40, ".PDF"}, {502, 0, ""}, {503, 0, ""}};
    for (const bool throughHandle : {false, true}) {
        std::optional<TDbpack::BodyFolderOpen> handle;
        if (throughHandle)
            handle.emplace(*pack);
        for (const auto& [id, size, extension] : cases) {
            SCOPED_TRACE(testing::Message() << id << (throughHandle ? " through the handle" : ""));
            const auto document = ReadDocument(id);
            EXPECT_EQ(document->BodySize, size);
            EXPECT_EQ(document->BodyExtension.str(), QString::fromLatin1(extension));
        }
    }
}

TEST_F(DbpackReaders, AMissingBodyFolderReadsAsNoBodies)
{
    archive.AddRow("DOCUMENTS", {{"DOCID", 601}});
    archive.AddRow("TEXTDOCS", {{"TEXTDOCSID", 601}, {"TEXTEXTENT", ".PDF"}});
    archive.WriteBlob("DNT601.blb", 40);
    Load();
    ASSERT_TRUE(QDir(archive.BlobFolder()).removeRecursively());
    const TDbpack::BodyFolderOpen handle(*pack);
    EXPECT_EQ(ReadDocument(601)->BodySize, 0);
}

// Each thread of a read opens its own handle: another thread, or another pack on the same
// thread, still asks by path.
TEST_F(DbpackReaders, AHandleOnTheBodyFolderServesOnlyItsThreadAndPack)
{
    archive.AddRow("DOCUMENTS", {{"DOCID", 701}});
    archive.AddRow("TEXTDOCS", {{"TEXTDOCSID", 701}, {"TEXTEXTENT", ".PDF"}});
    archive.WriteBlob("DNT701.blb", 40);
    Load();
    const TDbpack::BodyFolderOpen handle(*pack);
    // The folder moves after the handle was opened: the handle still reaches its files, a
    // path no longer does.
    const QString folder = archive.BlobFolder().chopped(1);
    ASSERT_TRUE(QDir().rename(folder, folder + "-moved"));
    EXPECT_EQ(pack->DocumentBodySize(701, nullptr), 40);
    qint64 onAnotherThread = -1;
    std::thread([&] { onAnotherThread = pack->DocumentBodySize(701, nullptr); }).join();
    EXPECT_EQ(onAnotherThread, 0);
    TDbpack another(files);
    EXPECT_EQ(another.DocumentBodySize(701, nullptr), 0);
}

TEST_F(DbpackReaders, OwnerlessFoldersAndDocumentsGetRightsCode200)
{
    archive.AddRow("FOLDERS", {{"FOLDID", 5}, {"FOLDMASTERID", 1}, {"FOLDCODE", "F-5"}});
    archive.AddRow("DOCUMENTS", {{"DOCID", 301}, {"DOCFOLDID", 5}});
    Load();
    ClientDataSet& folders = files.DataSet("FOLDERS");
    ASSERT_TRUE(folders.Locate("FOLDID", 5));
    const auto folder = pack->ReadFolderRow(folders);
    EXPECT_EQ(folder->FOLDID, 5);
    EXPECT_EQ(folder->FOLDCODE.str(), QStringLiteral("F-5"));
    EXPECT_EQ(folder->OwnerHere, -1);
    EXPECT_EQ(folder->GoverningOwner, -1);
    EXPECT_EQ(folder->RightsCode, 200);

    const auto document = ReadDocument(301);
    EXPECT_EQ(document->OwnerHere, -1);
    EXPECT_EQ(document->GoverningOwner, -1);
    EXPECT_EQ(document->RightsCode, 200);
}

TEST_F(DbpackReaders, TemplateShortcutKeepsItsInitialComputedMembers)
{
    for (auto [id, state] : {std::pair{401, 1524}, {402, 1512}}) {
        archive.AddRow("TEMPLDOCS", {{"TMDCID", id}, {"TMDCLIFESTUS", state}, {"TMDCFOLDID", 9}});
        archive.AddRow("TEMPLBODIES", {{"TMBDID", id}, {"TMBDEXTENT", ".DOT"}, {"TMDCID", id}});
        archive.WriteBlob(QStringLiteral("SHL%1.blb").arg(id), 64);
    }
    Load();
    const auto shortcut = ReadTemplateDocument(401);
    EXPECT_EQ(shortcut->DOCID, 401);
    EXPECT_EQ(shortcut->DOCFOLDID, 9);
    EXPECT_EQ(shortcut->BodySize, -1);
    EXPECT_EQ(shortcut->ThumbSize, -1);
    EXPECT_EQ(shortcut->RightsCode, -1);
    EXPECT_TRUE(shortcut->BodyExtension.isEmpty());

    const auto templateDocument = ReadTemplateDocument(402);
    EXPECT_EQ(templateDocument->BodySize, 64);
    EXPECT_EQ(templateDocument->BodyExtension.str(), QStringLiteral(".DOT"));
    EXPECT_EQ(templateDocument->ThumbSize, 0);
    EXPECT_EQ(templateDocument->RightsCode, 200);
    EXPECT_EQ(templateDocument->OwnerHere, -1);
}

TEST_F(DbpackReaders, TemplateRowReadsTheTemplateColumns)
{
    archive.AddRow("TEMPLATES", {{"TEMPLID", 21},
                                 {"TEMPLMASTERID", 20},
                                 {"TEMPSUCSORID", 33},
                                 {"TEMPLLIFESTTUS", 1511},
                                 {"TEMPLNAME", "Contract folder"},
                                 {"TEMPLWHEN", 45000.5},
                                 {"TEMPLCATEGORY", 4}});
    Load();
    ClientDataSet& templates = files.DataSet("TEMPLATES");
    const auto folder = pack->ReadTemplateRow(templates);
    EXPECT_EQ(folder->FOLDID, 21);
    EXPECT_EQ(folder->FOLDMASTERID, 20);
    EXPECT_EQ(folder->FOLDSUCSORID, 33);
    EXPECT_EQ(folder->FOLDLIFESTTUS, 1511);
    EXPECT_EQ(folder->FOLDNAME.str(), QStringLiteral("Contract folder"));
    EXPECT_DOUBLE_EQ(folder->FOLDWHENID, 45000.5);
    EXPECT_EQ(folder->FOLDCATEGORY, 4);
    EXPECT_EQ(folder->RightsCode, 200);
}

TEST_F(DbpackReaders, AttributeAndStampRowsCopyEveryColumn)
{
    archive.AddRow("ATTRIBUTES", {{"ATRID", 7},
                                  {"ATRKIND", 991},
                                  {"ATRFLOAT", 2.75},
                                  {"ATRSTRING", "three"},
                                  {"ATRDATE", 45123.0}});
    archive.AddRow("STAMPATTRS", {{"STATTRID", 8}, {"STACTORID", 101}, {"STDUEDATE", 45200.0}});
    Load();
    const auto attribute = pack->ReadAttributeRow(files.DataSet("ATTRIBUTES"));
    EXPECT_EQ(attribute->ATRID, 7);
    EXPECT_EQ(attribute->ATRKIND, 991);
    EXPECT_DOUBLE_EQ(attribute->ATRFLOAT, 2.75);
    EXPECT_EQ(attribute->ATRSTRING.str(), QStringLiteral("three"));
    EXPECT_DOUBLE_EQ(attribute->ATRDATE, 45123.0);
    const auto stamp = pack->ReadStampRow(files.DataSet("STAMPATTRS"));
    EXPECT_EQ(stamp->STATTRID, 8);
    EXPECT_EQ(stamp->STACTORID, 101);
    EXPECT_DOUBLE_EQ(stamp->STDUEDATE, 45200.0);
}

TEST_F(DbpackReaders, PastTheLastRowGivesAnInitialisedRecord)
{
    Load();
    EXPECT_EQ(pack->ReadFolderRow(files.DataSet("FOLDERS"))->FOLDID, -1);
    EXPECT_EQ(pack->ReadFolderRow(files.DataSet("FOLDERS"))->RightsCode, -1);
    EXPECT_EQ(pack->ReadDocumentRow(files.DataSet("DOCUMENTS"))->BodySize, -1);
    EXPECT_EQ(pack->ReadAttributeRow(files.DataSet("ATTRIBUTES"))->ATRID, -1);
    EXPECT_EQ(pack->ReadEmployeeRow(files.DataSet("EMPLOYEES"))->EMPID, -1);
}

TEST_F(DbpackReaders, ListReadersSkipRowsTheirRulesDrop)
{
    for (int id : {-1, 0, 5})
        archive.AddRow("ATTRIBUTES", {{"ATRID", id}});
    for (int id : {0, 6, 7})
        archive.AddRow("TEMPLDOCS", {{"TMDCID", id}, {"TMDCLIFESTUS", 1524}});
    archive.AddRow("EMPLOYEES", {{"EMPID", 1}, {"EMPUSERNAME", "admin"}, {"EMPPASSWORD", "pw"}});
    Load();

    TAttributeList attributes;
    EXPECT_EQ(pack->GetAttributes(files.DataSet("ATTRIBUTES"), attributes), 0);
    ASSERT_EQ(attributes.size(), 2u);
    EXPECT_EQ(attributes[0]->ATRID, 0);
    EXPECT_TRUE(files.DataSet("ATTRIBUTES").Eof());

    TDocumentList templateDocuments;
    pack->GetTemplateDocuments(templateDocuments);
    pack->GetTemplateDocuments(templateDocuments); // a second call appends again
    EXPECT_EQ(templateDocuments.size(), 4u);

    TEmployeeList employees;
    pack->GetEmployees(employees);
    ASSERT_EQ(employees.size(), 1u);
    EXPECT_EQ(employees[0]->EMPPASSWORD.str(), QStringLiteral("pw"));
}

} // namespace
