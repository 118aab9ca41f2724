#include "platform/dataset/clientdataset.h"

#include <gtest/gtest.h>

using namespace vardomel;

namespace {

// FOLDERS-like rows: (FOLDID, FOLDMASTERID, FOLDNAME), and an ATTRIBUTES-like detail table.
class DataSetTest : public testing::Test
{
protected:
    DataSetTest()
        : folders({FieldDef{"FOLDID", FieldType::Integer, 0, {}, {}},
                   FieldDef{"FOLDMASTERID", FieldType::Integer, 0, {}, {}},
                   FieldDef{"FOLDNAME", FieldType::Text, 20, {}, {}}}),
          attributes({FieldDef{"ATRID", FieldType::Integer, 0, {}, {}},
                      FieldDef{"ATRMASTERID", FieldType::Integer, 0, {}, {}},
                      FieldDef{"ATRMASTESSNS", FieldType::Integer, 0, {}, {}}})
    {
        AddFolder(1, 0, "root");
        AddFolder(301, 1, "c");
        AddFolder(101, 1, "a");
        AddFolder(201, 101, "b");
        int id = 1;
        for (const int master : {1, 101, 1, 301})
            for (const int kind : {1, 2})
                AddAttribute(id++, master, kind);
    }

    void AddFolder(int id, int master, const char* name)
    {
        const int slot = folders.AppendRow();
        folders.SetInteger(slot, 0, id);
        folders.SetInteger(slot, 1, master);
        folders.SetText(slot, 2, name);
    }
    void AddAttribute(int id, int master, int kind)
    {
        const int slot = attributes.AppendRow();
        attributes.SetInteger(slot, 0, id);
        attributes.SetInteger(slot, 1, master);
        attributes.SetInteger(slot, 2, kind);
    }

    static std::vector<int> Column(ClientDataSet& set, const QString& column)
    {
        std::vector<int> values;
        for (set.First(); !set.Eof(); set.Next())
            values.push_back(set.AsInteger(column));
        return values;
    }

    Table folders;
    Table attributes;
};

} // namespace

TEST_F(DataSetTest, StepsThroughRowsInTableOrIndexOrder)
{
    ClientDataSet set("FOLDERS", &folders);
    EXPECT_TRUE(set.Eof());
    EXPECT_THROW(set.AsInteger("FOLDID"), DataSetError); // closed
    set.Open();
    EXPECT_TRUE(set.Bof());
    EXPECT_EQ(set.RecordCount(), 4);
    EXPECT_EQ(Column(set, "FOLDID"), (std::vector<int>{1, 301, 101, 201}));
    EXPECT_THROW(set.AsInteger("FOLDID"), DataSetError); // at the end
    set.Last();
    EXPECT_EQ(set.AsText("FOLDNAME"), "b");
    set.SetIndexFieldName("FOLDID");
    EXPECT_EQ(Column(set, "FOLDID"), (std::vector<int>{1, 101, 201, 301}));
    set.Close();
    set.Open();
    EXPECT_EQ(set.RecordCount(), 4);
    EXPECT_THROW(set.AsInteger("NOSUCH"), DataSetError);
}

TEST_F(DataSetTest, LocateByOneOrSeveralColumns)
{
    ClientDataSet set("ATTRIBUTES", &attributes);
    set.Open();
    for (const bool indexed : {false, true}) {
        if (indexed)
            attributes.AddIndex(u"ATRMASTERID");
        EXPECT_TRUE(set.Locate("ATRMASTERID;ATRMASTESSNS", {QVariant(1), QVariant(2)}));
        EXPECT_EQ(set.AsInteger("ATRID"), 2);
        EXPECT_TRUE(set.Locate("ATRMASTERID ; ATRMASTESSNS", {QVariant(301), QVariant(1)}));
        EXPECT_EQ(set.AsInteger("ATRID"), 7);
        EXPECT_FALSE(set.Locate("ATRMASTERID;ATRMASTESSNS", {QVariant(101), QVariant(3)}));
        EXPECT_EQ(set.AsInteger("ATRID"), 7); // a failed locate keeps the row
        EXPECT_TRUE(set.Locate("ATRMASTERID", 1));
        EXPECT_EQ(set.AsInteger("ATRID"), 1);
    }
    EXPECT_THROW(set.Locate("ATRID;ATRMASTERID", {QVariant(1)}), DataSetError);

    ClientDataSet ordered("FOLDERS", &folders);
    ordered.SetIndexFieldName("FOLDID");
    ordered.Open();
    ASSERT_TRUE(ordered.Locate("FOLDMASTERID", 1)); // first in index order: 101, not 301
    EXPECT_EQ(ordered.AsInteger("FOLDID"), 101);
    ordered.Next();
    EXPECT_EQ(ordered.AsInteger("FOLDID"), 201);
}

TEST_F(DataSetTest, AppendEditPostCancelDelete)
{
    ClientDataSet set("FOLDERS", &folders);
    ClientDataSet other("FOLDERS1", &folders);
    set.Open();
    other.Open();
    EXPECT_THROW(set.SetInteger("FOLDID", 5), DataSetError); // not editing
    set.Append();
    set.SetInteger("FOLDID", 401);
    set.SetText("FOLDNAME", "new folder name that is too long");
    set.Post();
    EXPECT_EQ(set.AsText("FOLDNAME"), "new folder name that");
    EXPECT_TRUE(other.Locate("FOLDID", 401)); // seen at once by the other cursor

    set.Edit();
    set.SetText("FOLDNAME", "changed");
    set.Cancel();
    EXPECT_EQ(set.AsText("FOLDNAME"), "new folder name that");
    set.Append();
    set.Cancel();
    EXPECT_EQ(folders.RowCount(), 5);

    ASSERT_TRUE(set.Locate("FOLDID", 301));
    set.Delete();
    EXPECT_EQ(set.AsInteger("FOLDID"), 101); // the next row becomes current
    EXPECT_FALSE(other.Locate("FOLDID", 301));
    set.Last();
    set.Delete();
    EXPECT_TRUE(set.Eof());
    EXPECT_EQ(set.RecordCount(), 3);

    ClientDataSet readOnly("FOLDERS2", &folders);
    readOnly.SetReadOnly(true);
    readOnly.Open();
    EXPECT_THROW(readOnly.Edit(), DataSetError);
    EXPECT_THROW(readOnly.Delete(), DataSetError);
}

TEST_F(DataSetTest, DeletingEveryRowInALoop)
{
    ClientDataSet set("ATTRIBUTES", &attributes);
    set.SetIndexFieldName("ATRMASTERID");
    set.Open();
    while (!set.Eof()) {
        if (set.AsInteger("ATRMASTESSNS") == 1)
            set.Delete();
        else
            set.Next();
    }
    ClientDataSet plain("ATTRIBUTES1", &attributes);
    plain.Open();
    EXPECT_EQ(Column(plain, "ATRMASTESSNS"), (std::vector<int>{2, 2, 2, 2}));
}

TEST_F(DataSetTest, DetailFollowsMasterAppendsAndDeletes)
{
    ClientDataSet master("FOLDERS1", &folders);
    master.SetIndexFieldName("FOLDID");
    ClientDataSet children("FOLDERS2", &folders);
    children.SetMasterLink(&master, "FOLDID", "FOLDMASTERID");
    children.SetIndexFieldName("FOLDMASTERID");
    ClientDataSet details("ATTRIBUTES2", &attributes);
    details.SetMasterLink(&master, "FOLDID", "ATRMASTERID");
    ASSERT_TRUE(details.SetFilter("ATRMASTESSNS=1"));
    details.SetFiltered(true);
    master.Open();
    children.Open();
    details.Open();

    EXPECT_EQ(Column(children, "FOLDID"), (std::vector<int>{301, 101}));
    EXPECT_EQ(Column(details, "ATRID"), (std::vector<int>{1, 5}));
    ASSERT_TRUE(master.Locate("FOLDID", 101));
    EXPECT_EQ(Column(children, "FOLDID"), (std::vector<int>{201}));
    EXPECT_EQ(Column(details, "ATRID"), (std::vector<int>{3}));

    // Changes through other cursors of the same tables are seen.
    ClientDataSet writer("FOLDERS", &folders);
    writer.Open();
    writer.Append();
    writer.SetInteger("FOLDID", 501);
    writer.SetInteger("FOLDMASTERID", 101);
    writer.Post();
    EXPECT_EQ(Column(children, "FOLDID"), (std::vector<int>{201, 501}));
    ASSERT_TRUE(writer.Locate("FOLDID", 201));
    writer.Delete();
    EXPECT_EQ(Column(children, "FOLDID"), (std::vector<int>{501}));

    // A row appended through the detail belongs to the master's row.
    details.Append();
    details.SetInteger("ATRID", 99);
    details.SetInteger("ATRMASTESSNS", 1);
    details.Post();
    EXPECT_EQ(details.AsInteger("ATRID"), 99);
    EXPECT_EQ(Column(details, "ATRID"), (std::vector<int>{3, 99}));

    master.Last();
    EXPECT_EQ(master.AsInteger("FOLDID"), 501);
    EXPECT_EQ(children.RecordCount(), 0);
    EXPECT_TRUE(children.Eof());
    master.Next(); // master at its end: details show nothing
    EXPECT_EQ(details.RecordCount(), 0);
}

TEST_F(DataSetTest, FilterNarrowsOnlyItsOwnCursor)
{
    ClientDataSet set("ATTRIBUTES", &attributes);
    ClientDataSet other("ATTRIBUTES1", &attributes);
    set.Open();
    other.Open();
    QString error;
    EXPECT_FALSE(set.SetFilter("ATRMASTERID = ", &error));
    EXPECT_TRUE(error.contains("ATRMASTERID = "));
    ASSERT_TRUE(set.SetFilter("ATRMASTERID = 1 and ATRMASTESSNS = 2", &error));
    set.SetFiltered(true);
    EXPECT_EQ(Column(set, "ATRID"), (std::vector<int>{2, 6}));
    EXPECT_FALSE(set.Locate("ATRID", 1));
    EXPECT_TRUE(other.Locate("ATRID", 1));
    EXPECT_EQ(other.RecordCount(), 8);

    Table reloaded;
    ASSERT_TRUE(reloaded.LoadFromBytes(attributes.SaveToBytes(), "a", &error));
    EXPECT_EQ(reloaded.RowCount(), 8);

    EXPECT_EQ(set.Filter(), "ATRMASTERID = 1 and ATRMASTESSNS = 2");
    set.SetFiltered(false);
    EXPECT_EQ(set.RecordCount(), 8);
    set.SetFilter("");
    set.SetFiltered(true);
    EXPECT_EQ(set.RecordCount(), 8);
}

TEST_F(DataSetTest, CursorsSurviveAReloadOfTheirTable)
{
    ClientDataSet set("FOLDERS", &folders);
    ASSERT_TRUE(set.SetFilter("FOLDMASTERID=1"));
    set.SetFiltered(true);
    set.Open();
    QString error;
    const QByteArray bytes = folders.SaveToBytes();
    ASSERT_TRUE(folders.LoadFromBytes(bytes, "FOLDERS.xml", &error));
    EXPECT_EQ(Column(set, "FOLDID"), (std::vector<int>{301, 101}));
}
