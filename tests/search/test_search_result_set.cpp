#include "data/uSearchResultSet.h"
#include "platform/dataset/tablecopy.h"

#include "../recordlists/recordfactory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace recordfactory;
using vardomel::EncodeDate;
using vardomel::FieldType;
using vardomel::Table;

namespace {

constexpr int kLibraryGroup = 512;

std::unique_ptr<TFOLDER> CodedFolder(int id, int parent, int order, const char* code)
{
    auto folder = Folder(id, parent, order);
    folder->FOLDCODE = code;
    return folder;
}

std::unique_ptr<TDOCUMENT> CodedDocument(int id, int folder, int order, const char* code,
                                         int lifeState = 1503)
{
    auto document = Document(id, folder, order);
    document->DOCCODELOCAL = code;
    document->DOCLIFESTUS = lifeState;
    document->BodySize = id * 100;
    document->BodyExtension = "pdf";
    return document;
}

std::unique_ptr<TARCHPARAMETERS> Parameter(int id, int group, int value, const char* name)
{
    auto parameter = std::make_unique<TARCHPARAMETERS>();
    parameter->PARAID = id;
    parameter->PARAGROUP = group;
    parameter->PARAVALUE = value;
    parameter->PARANAME = name;
    return parameter;
}

std::unique_ptr<TATTRIBUTES> Attribute(int id, int document, int kind, const char* name,
                                       int page = 2, int ownerKind = 2)
{
    auto attribute = std::make_unique<TATTRIBUTES>();
    attribute->ATRID = id;
    attribute->ATRMASTERID = document;
    attribute->ATRMASTESSNS = ownerKind;
    attribute->ATRGRPPAGE = page;
    attribute->ATRPAGEORDR = id;
    attribute->ATRKIND = kind;
    attribute->ATRPREFKS = name;
    return attribute;
}

std::unique_ptr<TSTAMPATTRS> Stamp(int id, int document, int label, int actor, int result)
{
    auto stamp = std::make_unique<TSTAMPATTRS>();
    stamp->STATTRID = id;
    stamp->STMASTERID = document;
    stamp->STMASTESSNS = 2;
    stamp->STPAGEORDR = id;
    stamp->STLABELID = label;
    stamp->STACTORID = actor;
    stamp->STATRVALUEID = result;
    stamp->STDUEDATE = EncodeDate(2024, 5, id);
    stamp->STACTDATE = EncodeDate(2024, 6, id);
    return stamp;
}

// A root folder "ROOT" with subfolders A (holding C) and B, one folder outside, documents
// of every kind of life state, attribute definitions of both groups, attributes and stamps.
class SearchResultSetTest : public ::testing::Test
{
protected:
    SearchResultSetTest()
    {
        folders.push_back(CodedFolder(100, 20, 1, "ROOT"));
        folders.push_back(CodedFolder(102, 100, 2, "B"));
        folders.push_back(CodedFolder(101, 100, 1, "A"));
        folders.push_back(CodedFolder(103, 101, 1, "C"));
        folders.push_back(CodedFolder(999, 20, 2, "OUTSIDE"));

        documents.push_back(CodedDocument(1, 100, 2, "D1"));
        documents.push_back(CodedDocument(2, 100, 1, "D2"));
        documents.push_back(CodedDocument(3, 103, 1, "D3"));
        documents.push_back(CodedDocument(4, 101, 1, "ACCOUNT", 1500));
        documents.push_back(CodedDocument(5, 101, 2, "OLDVERSION", 1546));
        documents.push_back(CodedDocument(6, 102, 1, "D6"));
        documents.push_back(CodedDocument(7, 999, 1, "D7"));

        parameters.push_back(Parameter(1, 500, 905, "Client"));
        parameters.push_back(Parameter(2, 500, 901, "Amount"));
        parameters.push_back(Parameter(3, 500, 0, "Unused"));
        parameters.push_back(Parameter(4, kLibraryGroup, 905, "client"));
        parameters.push_back(Parameter(5, kLibraryGroup, 902, "Pages"));
        parameters.push_back(Parameter(6, kLibraryGroup, 904, "When"));
        parameters.push_back(Parameter(7, kLibraryGroup, 906, "At"));
        parameters.push_back(Parameter(8, 22, 1, "Approve"));
        parameters.push_back(Parameter(9, 22, 2, "Check"));
        parameters.push_back(Parameter(10, 23, 1, "Done"));

        auto client = Attribute(1, 1, 5, "Client");
        client->ATRSTRING = "ACME";
        attributes.push_back(std::move(client));
        auto amountAsText = Attribute(2, 1, 5, "Amount");
        amountAsText->ATRSTRING = "12.50";
        attributes.push_back(std::move(amountAsText));
        auto pages = Attribute(3, 1, 102, "Pages");
        pages->ATRINTG = 7;
        attributes.push_back(std::move(pages));
        auto when = Attribute(4, 1, 4, "When");
        when->ATRDATE = EncodeDate(2024, 1, 2);
        attributes.push_back(std::move(when));
        attributes.push_back(Attribute(5, 1, 5, "NoDefinition"));
        auto pageOne = Attribute(6, 2, 5, "Client", 1);
        pageOne->ATRSTRING = "page one";
        attributes.push_back(std::move(pageOne));
        auto ofFolder = Attribute(7, 2, 5, "Client", 2, 1);
        ofFolder->ATRSTRING = "a folder's";
        attributes.push_back(std::move(ofFolder));
        auto at = Attribute(8, 2, 6, "At");
        at->ATRDATE = 0.5;
        attributes.push_back(std::move(at));
        auto atAsDateTime = Attribute(9, 3, 7, "At");
        atAsDateTime->ATRDATE = 0.25;
        attributes.push_back(std::move(atAsDateTime));

        employees.push_back(Employee(50, "anna"));
        stamps.push_back(Stamp(1, 1, 2201, 50, 2301));
        stamps.push_back(Stamp(2, 1, 2203, 50, 2301));
        stamps.push_back(Stamp(3, 2, 2202, 51, 2301));
        stamps.push_back(Stamp(4, 2, 2202, 50, 2300));
    }

    void Search(bool withAttributes = true)
    {
        BuildSearchScope(*folders.front(), folders, scope);
        table = std::make_unique<Table>(SearchResultFields(
            SearchAttributeDefinitions(parameters, 500),
            SearchAttributeDefinitions(parameters, kLibraryGroup), withAttributes));
        FillSearchResultSet(*table, scope, {documents, attributes, stamps, employees, parameters});
    }
    int Row(int documentId) const
    {
        for (int row = 0; row < table->RowCount(); ++row)
            if (table->AsInteger(row, 1) == documentId)
                return row;
        return -1;
    }
    QString Text(int documentId, const char* field) const
    {
        return table->AsText(Row(documentId), table->RequireField(QString::fromLatin1(field)));
    }
    bool IsNull(int documentId, const char* field) const
    {
        return table->IsNull(Row(documentId), table->RequireField(QString::fromLatin1(field)));
    }

    TFolderList folders, scope;
    TDocumentList documents;
    TArchParameterList parameters;
    TAttributeList attributes;
    TStampList stamps;
    TEmployeeList employees;
    std::unique_ptr<Table> table;
};

TEST_F(SearchResultSetTest, FieldsAreGeneralThenAttributesByDefinitionThenSignatureSlots)
{
    Search();
    QStringList names;
    for (const auto& field : table->Fields())
        names << field.name;
    EXPECT_EQ(names,
              (QStringList{"$0Path", "$0ID", "$0Name", "$0Size", "$0Type", "$1Amount", "$1Client",
                           "$1At", "$1Pages", "$1When", "$2Act1", "$2Signee1", "$2Due1",
                           "$2Actual1", "$2Act2", "$2Signee2", "$2Due2", "$2Actual2"}));
    const auto type = [&](const char* name) {
        return table->Fields()[table->RequireField(QString::fromLatin1(name))].type;
    };
    EXPECT_EQ(type("$1Amount"), FieldType::Float);
    EXPECT_EQ(type("$1Pages"), FieldType::Integer);
    EXPECT_EQ(type("$1When"), FieldType::Date);
    EXPECT_EQ(type("$2Due1"), FieldType::DateTime);
    EXPECT_EQ(table->Fields()[6].width, 0);
}

TEST_F(SearchResultSetTest, RowsFollowTheScopeDepthFirstAndLeaveOutAccountsAndOldVersions)
{
    Search();
    std::vector<int> ids;
    for (int row = 0; row < table->RowCount(); ++row)
        ids.push_back(table->AsInteger(row, 1));
    EXPECT_EQ(ids, (std::vector<int>{2, 1, 3, 6}));
    EXPECT_EQ(Text(1, "$0Path"), "./");
    EXPECT_EQ(Text(3, "$0Path"), "./C/A/");
    EXPECT_EQ(Text(6, "$0Path"), "./B/");
    EXPECT_EQ(Text(1, "$0Name"), "D1");
    EXPECT_EQ(Text(1, "$0Size"), "100");
    EXPECT_EQ(Text(1, "$0Type"), "pdf");
}

TEST_F(SearchResultSetTest, AttributesFillOnlyFieldsOfTheirNameAndType)
{
    Search();
    EXPECT_EQ(Text(1, "$1Client"), "ACME");
    EXPECT_TRUE(IsNull(1, "$1Amount")) << "a text attribute under a float definition";
    EXPECT_EQ(Text(1, "$1Pages"), "7") << "kind 102 is an integer";
    EXPECT_EQ(table->AsDateTime(Row(1), table->RequireField(u"$1When")), EncodeDate(2024, 1, 2));
    EXPECT_TRUE(IsNull(2, "$1Client")) << "page 1 and folder attributes are not searched";
    EXPECT_EQ(table->AsDateTime(Row(2), table->RequireField(u"$1At")), 0.5);
    EXPECT_TRUE(IsNull(3, "$1At")) << "a date-time attribute under a time definition";
}

TEST_F(SearchResultSetTest, SignatureSlotsComeFromStampsLabelled2201And2202)
{
    Search();
    EXPECT_EQ(Text(1, "$2Act1"), "Approve");
    EXPECT_EQ(Text(1, "$2Signee1"), "anna");
    EXPECT_EQ(table->AsDateTime(Row(1), table->RequireField(u"$2Due1")), EncodeDate(2024, 5, 1));
    EXPECT_EQ(table->AsDateTime(Row(1), table->RequireField(u"$2Actual1")), EncodeDate(2024, 6, 1));
    EXPECT_TRUE(IsNull(1, "$2Act2")) << "label 2203 fills no slot";

    // The later stamp of document 2 overwrites the slot; it has no result, so no actual date.
    EXPECT_EQ(Text(2, "$2Act2"), "Check");
    EXPECT_EQ(Text(2, "$2Signee2"), "anna");
    EXPECT_EQ(table->AsDateTime(Row(2), table->RequireField(u"$2Due2")), EncodeDate(2024, 5, 4));
    EXPECT_EQ(table->AsDateTime(Row(2), table->RequireField(u"$2Actual2")), EncodeDate(2024, 6, 3));
}

TEST_F(SearchResultSetTest, WithoutAttributesAndSignaturesOnlyTheGeneralFieldsExist)
{
    Search(false);
    EXPECT_EQ(table->Fields().size(), 5);
    EXPECT_EQ(table->RowCount(), 4);
}

TEST_F(SearchResultSetTest, AFolderWithoutDocumentsGivesAnEmptySetWithEveryField)
{
    folders.push_back(CodedFolder(200, 20, 3, "EMPTY"));
    BuildSearchScope(*folders.back(), folders, scope);
    Table empty(SearchResultFields(SearchAttributeDefinitions(parameters, 500), {}, true));
    FillSearchResultSet(empty, scope, {documents, attributes, stamps, employees, parameters});
    EXPECT_EQ(empty.RowCount(), 0);
    EXPECT_EQ(empty.Fields().size(), 5 + 2 + 8);
}

TEST_F(SearchResultSetTest, ScopeIsTheRootThenItsSubtreeDepthFirstEvenWithACycle)
{
    folders.push_back(CodedFolder(104, 103, 1, "LOOP"));
    folders.back()->FOLDMASTERID = 103;
    folders[0]->FOLDMASTERID = 104; // ROOT hangs below its own descendant
    BuildSearchScope(*folders.front(), folders, scope);
    std::vector<int> ids;
    for (const auto& folder : scope)
        ids.push_back(folder->FOLDID);
    EXPECT_EQ(ids, (std::vector<int>{100, 101, 103, 104, 102}));
    EXPECT_EQ(SearchDocumentPath(scope, 104), "./LOOP/C/A/");
    EXPECT_EQ(SearchDocumentPath(scope, 999), "./");
}

TEST_F(SearchResultSetTest, AResultSetReadBackFromItsPacketIsRecognised)
{
    Search();
    QTemporaryDir folder;
    const QString path = folder.filePath("Dataset.dxm");
    QString error;
    ASSERT_TRUE(vardomel::SaveTableWithFieldNames(*table, path, &error)) << error.toStdString();
    const auto loaded = vardomel::LoadTableWithFieldNames(path, &error);
    ASSERT_TRUE(loaded) << error.toStdString();
    const Table& back = *loaded;
    QString reason;
    EXPECT_TRUE(IsSearchResultSet(back, &reason)) << reason.toStdString();
    EXPECT_EQ(back.RowCount(), 4);
    EXPECT_EQ(back.AsText(2, 0), "./C/A/");
    EXPECT_EQ(back.Fields()[table->RequireField(u"$1At")].subtype, "Time");
}

TEST(SearchResultSetRecognition, RefusesTablesThatAreNoResultSet)
{
    const auto make = [](std::vector<std::pair<const char*, FieldType>> columns) {
        QVector<vardomel::FieldDef> fields;
        for (const auto& [name, type] : columns) {
            vardomel::FieldDef field;
            field.name = name;
            field.type = type;
            fields << field;
        }
        return std::make_unique<Table>(fields);
    };
    const std::vector<std::pair<const char*, FieldType>> general = {{"$0Path", FieldType::Text},
                                                                    {"$0ID", FieldType::Integer},
                                                                    {"$0Name", FieldType::Text},
                                                                    {"$0Size", FieldType::Integer},
                                                                    {"$0Type", FieldType::Text}};
    auto withForeign = general;
    withForeign.push_back({"FOLDID", FieldType::Integer});
    auto idAsText = general;
    idAsText[1].second = FieldType::Text;
    auto shorter = general;
    shorter.pop_back();

    QString reason;
    EXPECT_TRUE(IsSearchResultSet(*make(general), &reason));
    for (const auto& columns : {withForeign, idAsText, shorter}) {
        reason.clear();
        EXPECT_FALSE(IsSearchResultSet(*make(columns), &reason));
        EXPECT_FALSE(reason.isEmpty());
    }
}

} // namespace
