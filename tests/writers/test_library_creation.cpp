#include "writersfixture.h"

namespace {

constexpr int kActing = 42;

class LibraryCreation : public WritersTest
{
protected:
    void AddFolders(std::initializer_list<int> ids)
    {
        for (int id : ids)
            archive.AddRow("FOLDERS", {{"FOLDID", id}, {"FOLDMASTERID", 1}});
    }
    void AddParameters(int first, int last)
    {
        for (int id = first; id <= last; ++id)
            archive.AddRow("ARCHPARAMETERS", {{"PARAID", id}});
    }
    int NewLibrary(const QString& code = "LIB", const QString& name = "Library")
    {
        return pack->NewFolder(kActing, 1, -1, 1502, code, name, "", "", 5,
                               TDbpack::kLibraryCategory);
    }
    void ExpectNoRoomForALibrary();
};

TEST_F(LibraryCreation, TheFirstLibraryTakes12AndItsParameterRows)
{
    AddFolders({1, 2, 3, 11, 100});
    Load();

    EXPECT_EQ(NewLibrary("LAW", "Law library"), 12);

    ExpectColumns(DiskRow("FOLDERS", "FOLDID", 12),
                  {{"FOLDCATEGORY", 2}, {"FOLDCODE", "LAW"}, {"FOLDTWHOID", kActing}});
    EXPECT_EQ(DiskIds("ARCHPARAMETERS", "PARAID"),
              (std::vector<int>{501, 601, 60101, 60102, 60103, 60104}));
    ExpectColumns(DiskRow("ARCHPARAMETERS", "PARAID", 501), {{"PARAGROUP", 5},
                                                             {"PARAVALUE", 12},
                                                             {"PARANAME", "LAW"},
                                                             {"PARACOMMENT", "Law library"},
                                                             {"PARAICON", -1}});
    ExpectColumns(DiskRow("ARCHPARAMETERS", "PARAID", 601), {{"PARAGROUP", 6},
                                                             {"PARAVALUE", 12},
                                                             {"PARANAME", "LAW"},
                                                             {"PARACOMMENT", "Law library"},
                                                             {"PARAICON", -1}});
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        ExpectColumns(DiskRow("ARCHPARAMETERS", "PARAID", 60100 + k),
                      {{"PARAGROUP", 601},
                       {"PARAVALUE", 12},
                       {"PARANAME", QStringLiteral("Name %1").arg(k)},
                       {"PARACOMMENT", ""},
                       {"PARAICON", -1}});
    }
}

TEST_F(LibraryCreation, FreedIdsAreReused)
{
    AddFolders({1, 11, 12, 14, 250});
    archive.AddRow("ARCHPARAMETERS", {{"PARAID", 501}});
    archive.AddRow("ARCHPARAMETERS", {{"PARAID", 503}});
    archive.AddRow("ARCHPARAMETERS", {{"PARAID", 601}});
    Load();

    EXPECT_EQ(NewLibrary(), 13);
    EXPECT_EQ(NewLibrary(), 15);

    ExpectColumns(DiskRow("ARCHPARAMETERS", "PARAID", 502), {{"PARAGROUP", 5}, {"PARAVALUE", 13}});
    ExpectColumns(DiskRow("ARCHPARAMETERS", "PARAID", 602), {{"PARAGROUP", 6}, {"PARAVALUE", 13}});
    ExpectColumns(DiskRow("ARCHPARAMETERS", "PARAID", 60201), {{"PARAGROUP", 602}});
    ExpectColumns(DiskRow("ARCHPARAMETERS", "PARAID", 504), {{"PARAVALUE", 15}});
    ExpectColumns(DiskRow("ARCHPARAMETERS", "PARAID", 60304), {{"PARAVALUE", 15}});
    // a library leaves the ordinary allocation alone
    EXPECT_EQ(pack->NewFolder(kActing, 13, -1, 1503, "F", "Folder", "", "", 1, 1), 350);
}

// With one of the id ranges full, creating a library fails and changes nothing.
void LibraryCreation::ExpectNoRoomForALibrary()
{
    Load();
    const auto foldersBefore = DiskRows("FOLDERS");
    const auto parametersBefore = DiskRows("ARCHPARAMETERS");
    MarkFile("FOLDERS");
    MarkFile("ARCHPARAMETERS");

    EXPECT_EQ(NewLibrary(), TDbpack::kTooManyLibraries);

    EXPECT_TRUE(FileStillMarked("FOLDERS"));
    EXPECT_TRUE(FileStillMarked("ARCHPARAMETERS"));
    EXPECT_EQ(files->TableOf(TdmFiles::FOLDERS_FILE).RowCount(), int(foldersBefore.size()));
    EXPECT_EQ(files->TableOf(TdmFiles::ARCHPARAMETERS_FILE).RowCount(),
              int(parametersBefore.size()));
}

TEST_F(LibraryCreation, AllLibraryIdsTakenGives27010)
{
    for (int id = 11; id <= 99; ++id)
        archive.AddRow("FOLDERS", {{"FOLDID", id}});
    ExpectNoRoomForALibrary();
}

TEST_F(LibraryCreation, AllGroupFiveParameterIdsTakenGives27010)
{
    AddParameters(501, 599);
    ExpectNoRoomForALibrary();
}

TEST_F(LibraryCreation, AllGroupSixParameterIdsTakenGives27010)
{
    AddParameters(601, 699);
    ExpectNoRoomForALibrary();
}

} // namespace
