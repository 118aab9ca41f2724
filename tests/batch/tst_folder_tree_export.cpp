/*
 * Tests the folder tree export on its own, without a window. Each test builds folders and
 * documents, runs a TFolderTreeExport into the temporary target, and inspects the files, the
 * $Folder$.fdc descriptor in each directory, and the log. Bodies and thumbnails are copied from
 * the blob folder under names built from document codes and extensions. A taken name falls back to
 * a numbered D name, and a taken directory to an E name. The last test checks TTransferLog's
 * report naming separately.
 */
#include "batchfixture.h"

namespace {

using FolderTreeExport = BatchFixture;

TEST_F(FolderTreeExport, ABodyThatCannotBeCopiedIsLoggedWithTheFileAndTheReason)
{
    const int folder = AddFolder(projectId, "Tree");
    const int report = AddDocument(folder, {"Report", "current", "doc", {}, {}}, 1);
    AddDocument(folder, {"Plain", "plain text", "txt", {}, {}}, 2);
    TFolderTreeExport exporter(cache(), pack());
    const TFOLDER tree = CachedFolder(folder);
    exporter.LoadTree(folder);
    const QString body = BodyFiles::DocumentBodyFile(pack().BlobFolder, report);
    // The body's blob file is replaced by a directory, so copying it fails while the row still
    // exists.
    ASSERT_TRUE(QFile::remove(body));
    ASSERT_TRUE(QDir().mkdir(body));

    exporter.Run(tree, target.path());

    const QStringList failed = exporter.Log().filter("CError while DownLoadDoc");
    ASSERT_EQ(failed.size(), 1);
    // The failure line ends with the blob path and the reason, and the document after it is still
    // written.
    EXPECT_TRUE(failed[0].endsWith("(file): Cannot read \"" + body + "\": not a plain file"))
        << failed[0].toStdString();
    EXPECT_EQ(ReadAll(target.filePath("Tree/Plain.txt")), "plain text");
}

TEST_F(FolderTreeExport, WritesBodiesVersionsThumbnailsAndTheDescriptorInOrder)
{
    const int folder = AddFolder(projectId, "Tree");
    const int report = AddDocument(folder, {"Report", "current", "doc", "picture", "jpg"}, 1);
    AddDocument(folder, {"Plain", "plain text", "txt", {}, {}}, 2);
    // With no body and no thumbnail, no file is written and the log never names the document.
    AddDocument(folder, {"Nothing", {}, {}, {}, {}}, 3);
    AddDocument(folder, {"Blank", QByteArray(""), "txt", {}, {}}, 5);
    // Blank has order 5 and is added before this older Report with order 4. The descriptor still
    // ends with Blank and lists this version right after the current Report and its thumbnail. The
    // version gets a D name, recorded as V1 in the current document's section.
    AddDocument(folder, {"Report", "older", "doc", {}, {}, kOldVersion, report}, 4);
    AddFolder(folder, "Sub");

    const QStringList log = RunExport(folder);

    const QString tree = target.filePath("Tree/");
    EXPECT_EQ(ReadAll(tree + "Report.doc"), "current");
    EXPECT_EQ(ReadAll(tree + "$THReport.jpg"), "picture");
    EXPECT_EQ(ReadAll(tree + "Plain.txt"), "plain text");

    vardomel::IniFile descriptor(tree + "$Folder$.fdc");
    const QString oldName = descriptor.ReadString("Report.doc", "V1");
    EXPECT_TRUE(oldName.startsWith("D")) << oldName.toStdString();
    EXPECT_EQ(ReadAll(tree + oldName), "older");
    // Entries sorts by name, so the version's D name falls between Blank and Plain.txt.
    EXPECT_EQ(Entries(tree), QStringList({"$Folder$.fdc", "$THReport.jpg", "Blank", oldName,
                                          "Plain.txt", "Report.doc", "Sub"}));
    // An empty body keeps no extension in the archive.
    EXPECT_EQ(ReadAll(tree + "Blank"), "");
    // Sections follow the export order: the folder first, then each document, followed by its
    // thumbnail and then its versions.
    EXPECT_EQ(descriptor.ReadSections(), QStringList({"$Folder$", "Report.doc", "$THReport.jpg",
                                                      oldName, "Plain.txt", "Blank"}));
    EXPECT_EQ(
        descriptor.ReadSectionValues("$Folder$"),
        QStringList({"FOLDLIFESTTUS=1503", "FOLDCODE=Tree", "FOLDNAME=Tree name", "FOLDPAR3=p3",
                     "FOLDPAR4=p4", "FOLDSUCSORID=-1", "FOLDLOCORDER=1", "FOLDCATEGORY=1"}));
    // These are the keys of a current document's section in written order. V1 names its single
    // version and VCNT counts them.
    EXPECT_EQ(descriptor.ReadSection("Report.doc"),
              QStringList({"ISVERSION", "ISTHUMB", "DOCCODELOCAL", "DCKINDID", "DCEXTNID",
                           "DLOCORDER", "DLIFESTUS", "DSUCSORID", "DCCODELOCAL", "DCNAMELOCAL",
                           "THUMBNAME", "V1", "VCNT"}));
    EXPECT_EQ(descriptor.ReadString("Report.doc", "THUMBNAME"), "$THReport.jpg");
    EXPECT_EQ(descriptor.ReadInteger("Report.doc", "VCNT", -9), 1);
    EXPECT_EQ(descriptor.ReadInteger("$THReport.jpg", "ISTHUMB", -9), 1);
    EXPECT_EQ(descriptor.ReadInteger(oldName, "ISVERSION", -9), 1);
    EXPECT_EQ(descriptor.ReadInteger(oldName, "DSUCSORID", -9), report);
    // A version's section has no VCNT, and a document without a thumbnail has no THUMBNAME. VCNT
    // is still written, as 0, when there are no versions.
    EXPECT_FALSE(descriptor.ValueExists(oldName, "VCNT"));
    EXPECT_FALSE(descriptor.ValueExists("Plain.txt", "THUMBNAME"));
    EXPECT_EQ(descriptor.ReadInteger("Plain.txt", "VCNT", -9), 0);
    EXPECT_EQ(descriptor.ReadString("Plain.txt", "DCNAMELOCAL"), "Plain long name");

    vardomel::IniFile empty(tree + "Sub/$Folder$.fdc");
    EXPECT_EQ(empty.ReadSections(), QStringList({"$Folder$"}));
    EXPECT_EQ(Entries(tree + "Sub"), QStringList({"$Folder$.fdc"}));

    // The log closes with a line of 20 equals signs, and its fifth line ends with the target path.
    EXPECT_EQ(log.back(), QString(20, u'='));
    EXPECT_TRUE(log.at(4).endsWith(target.path()));
    EXPECT_FALSE(log.join(u'\n').contains("Nothing"));
    EXPECT_FALSE(log.join(u'\n').contains("CError"));
}

// The export forces its file system to the disk once, at its end: no file or folder it writes
// is flushed on its own before that.
TEST_F(FolderTreeExport, FlushesNothingOnItsOwnBeforeTheFileSystemAtItsEnd)
{
    const int folder = AddFolder(projectId, "Tree");
    AddDocument(folder, {"Plain", "plain text", "txt", {}, {}}, 1);
    AddFolder(AddFolder(folder, "Sub"), "Deeper");
    QStringList flushed;
    // The hook records each file flush and each folder sync. Returning 0 lets every step succeed.
    vardomel::SetFileFaultHook([&](vardomel::FileStep step, const QByteArray& path) {
        if (step == vardomel::FileStep::Flush || step == vardomel::FileStep::FolderSync)
            flushed << QFile::decodeName(path);
        return 0;
    });
    const QStringList log = RunExport(folder);
    // The hook is cleared before the checks so that it cannot reach later tests.
    vardomel::SetFileFaultHook({});

    EXPECT_EQ(flushed, QStringList());
    EXPECT_FALSE(log.join(u'\n').contains("Error")) << log.join(u'\n').toStdString();
    // Each directory, down to the second level, gets a descriptor that begins with the $Folder$
    // section.
    for (const char* descriptor :
         {"Tree/$Folder$.fdc", "Tree/Sub/$Folder$.fdc", "Tree/Sub/Deeper/$Folder$.fdc"})
        EXPECT_TRUE(ReadAll(target.filePath(descriptor)).startsWith("[$Folder$]")) << descriptor;
}

TEST_F(FolderTreeExport, ClashingAndUnsafeNamesGetNumberedNamesWithoutRegardToCase)
{
    const int folder = AddFolder(projectId, "Names");
    AddDocument(folder, {"Same", "1", "txt", {}, {}}, 1);
    const int second = AddDocument(folder, {"Same", "2", "txt", {}, {}}, 2);
    AddDocument(folder, {"SAME", "3", "TXT", {}, {}}, 3);
    // A blank code yields no usable name, so the document gets a numbered one.
    AddDocument(folder, {"  ", "4", "txt", {}, {}}, 4);
    // Spaces and dots around the extension are dropped and the slash is replaced, so " ..t/x "
    // becomes t_x.
    AddDocument(folder, {"Odd", "5", " ..t/x ", {}, {}}, 5);
    AddDocument(folder, {"Same", "7", "bin", "t", "png"}, 7);
    // No body but a thumbnail: the body file is written empty and without an extension, next to
    // its thumbnail.
    AddDocument(folder, {"Hollow", {}, {}, "t", "gif"}, 8);

    RunExport(folder);

    const QString tree = target.filePath("Names/");
    const auto numbered = [](int id) {
        // A numbered name is D plus the id divided by 100, padded to six digits. For example, id
        // 12345 gives D000123.
        return QStringLiteral("D%1").arg(id / 100, 6, 10, QChar(u'0'));
    };
    EXPECT_EQ(ReadAll(tree + "Same.txt"), "1");
    EXPECT_EQ(ReadAll(tree + numbered(second) + ".txt"), "2");
    // The upper-case twin and the blank code take the next free numbers.
    const QStringList entries = Entries(tree);
    const QStringList numberedText = entries.filter(QRegularExpression("^D\\d{6}\\.(txt|TXT)$"));
    QStringList contents;
    for (const QString& name : numberedText)
        contents << ReadAll(tree + name);
    contents.sort();
    EXPECT_EQ(contents, QStringList({"2", "3", "4"})) << entries.join(u',').toStdString();
    // Names clash regardless of case, so SAME.TXT finds Same.txt taken and is numbered instead.
    EXPECT_FALSE(entries.contains("SAME.TXT"));
    EXPECT_EQ(ReadAll(tree + "Odd.t_x"), "5");
    // The same code with another extension keeps its name.
    EXPECT_EQ(ReadAll(tree + "Same.bin"), "7");
    EXPECT_EQ(ReadAll(tree + "$THSame.png"), "t");
    EXPECT_EQ(ReadAll(tree + "Hollow"), "");
    EXPECT_EQ(ReadAll(tree + "$THHollow.gif"), "t");
    // Every file has its own section, so no two sections fold to one.
    vardomel::IniFile descriptor(tree + "$Folder$.fdc");
    EXPECT_EQ(descriptor.ReadSections().size(), entries.size())
        << descriptor.ReadSections().join(u',').toStdString();
}

TEST_F(FolderTreeExport, ExportingAgainMakesANumberedDirectoryAndKeepsTheFirst)
{
    const int folder = AddFolder(projectId, "Again");
    AddDocument(folder, {"Doc", "first", "txt", {}, {}}, 1);
    RunExport(folder);
    ASSERT_EQ(ReadAll(target.filePath("Again/Doc.txt")), "first");

    RunExport(folder);

    // The second run finds Again taken and uses E plus the folder id divided by 100, in six
    // digits. The first directory is left untouched.
    const QString second = QStringLiteral("E%1").arg(folder / 100, 6, 10, QChar(u'0'));
    EXPECT_EQ(Entries(target.path()), QStringList({"Again", second}));
    EXPECT_EQ(ReadAll(target.filePath(second + "/Doc.txt")), "first");
    EXPECT_EQ(Entries(target.filePath("Again")), QStringList({"$Folder$.fdc", "Doc.txt"}));

    // An entry of another kind and case holds a name as well.
    QFile(target.filePath("again")).open(QIODevice::WriteOnly);
    RunExport(folder);
    EXPECT_EQ(Entries(target.path()).size(), 4);
}

TEST_F(FolderTreeExport, AStopEndsTheExportAndTheLogSaysWhere)
{
    const int folder = AddFolder(projectId, "Long");
    for (int i = 1; i <= 4; ++i)
        AddDocument(folder, {QStringLiteral("Doc%1").arg(i), "x", "txt", {}, {}}, i);
    AddFolder(folder, "Below");

    TFolderTreeExport exporter(cache(), pack());
    int asked = 0;
    // The fourth call returns true. By then Doc1 and Doc2 are written, the stop falls before Doc3,
    // and neither the remaining documents nor Below are exported.
    exporter.StopRequested = [&asked] { return ++asked > 3; };
    const QStringList log = RunExport(folder, &exporter);

    EXPECT_TRUE(exporter.Stopped());
    EXPECT_EQ(Entries(target.filePath("Long")),
              QStringList({"$Folder$.fdc", "Doc1.txt", "Doc2.txt"}));
    EXPECT_EQ(log.filter("Export stopped before document \"Doc3\"").size(), 1);
    vardomel::IniFile descriptor(target.filePath("Long/$Folder$.fdc"));
    EXPECT_EQ(descriptor.ReadSections(), QStringList({"$Folder$", "Doc1.txt", "Doc2.txt"}));
    EXPECT_EQ(log.back(), QString(20, u'='));
}

TEST_F(FolderTreeExport, ADirectoryThatCannotBeCreatedIsLoggedAndTheRestGoesOn)
{
    const int folder = AddFolder(projectId, "Blocked");
    AddFolder(folder, "Child");
    const TFOLDER exported = CachedFolder(folder);
    TFolderTreeExport exporter(cache(), pack());
    // A file where the parent directory should be.
    QFile(target.filePath("plain")).open(QIODevice::WriteOnly);
    exporter.LoadTree(folder);
    exporter.Run(exported, target.filePath("plain"));

    const QString all = exporter.Log().join(u'\n');
    EXPECT_EQ(exporter.Log().filter(": Error while creating directory: ").size(), 2)
        << all.toStdString();
    EXPECT_TRUE(all.contains("Downloading folder \"Child\""));
}

TEST(TransferLog, TheReportNameTakesTheDigitsOfTheRunNumber)
{
    // With no arguments only the prefix is returned. Otherwise the letter is added, followed by
    // the digits among the first seven characters of the first argument. For example,
    // "46a12-345x99" keeps "46a12-3", whose digits are 46123.
    EXPECT_EQ(TTransferLog::ReportBaseName({}, "ExportLog", u'E'), "ExportLog");
    EXPECT_EQ(TTransferLog::ReportBaseName({"4612345", "x"}, "ExportLog", u'E'),
              "ExportLogE4612345");
    EXPECT_EQ(TTransferLog::ReportBaseName({"46a12-345x99"}, "ImportLog", u'I'), "ImportLogI46123");
    // A run number has seven characters, as many as ReportBaseName reads.
    EXPECT_EQ(TTransferLog::RunNumber().size(), 7);
}

} // namespace
