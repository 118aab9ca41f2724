#include "movefixture.h"

#include "data/uBodyFiles.h"
#include "platform/core/atomicfile.h"

#include <csignal>
#include <set>
#include <sys/resource.h>

namespace {

constexpr int kFolder = 400;
constexpr int kDocument = 500;
constexpr int kNewVersion = 600; // the largest DOCID + 100: earlier versions are numbered lower

QByteArray Pattern(int size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 13 % 241);
    return bytes;
}

class NewVersionTest : public MoveFixture
{
protected:
    void SetUp() override
    {
        AddFolder(kFolder, 2);
        AddDocument(kDocument, kFolder, 4);
    }

    QString Blob(int id) const
    {
        return archive.BlobFolder() + QStringLiteral("DNT%1.blb").arg(id);
    }

    void WriteBody(int id, const QByteArray& content, const QString& extension = "PDF")
    {
        QFile file(Blob(id));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
        archive.AddRow(
            "TEXTDOCS",
            {{"TEXTDOCSID", id}, {"TEXTDOCSIZE", int(content.size())}, {"TEXTEXTENT", extension}});
    }

    void Keep(int count)
    {
        archive.AddRow("ATTRIBUTES", {{"ATRID", 901},
                                      {"ATRMASTERID", kDocument},
                                      {"ATRMASTESSNS", 2},
                                      {"ATRGRPPAGE", 1},
                                      {"ATRKIND", 991},
                                      {"ATRINTG", count}});
    }

    // An earlier version of the document with its own body.
    void AddVersion(int id, int order, int folder = kFolder)
    {
        AddDocument(id, folder, order, TDbpack::kOldVersionState, kDocument);
        WriteBody(id, Pattern(100 + id % 7, char(id)));
    }

    QByteArray BlobBytes(int id) const
    {
        QFile file(Blob(id));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Orders of the saved old versions of the document, by id.
    std::map<int, int> SavedVersions() const
    {
        const auto rows = Saved("DOCUMENTS");
        std::map<int, int> versions;
        const int successor = rows->RequireField(u"DOCSUCSORID");
        for (int slot : rows->Find(successor, kDocument)) {
            if (rows->AsInteger(slot, rows->RequireField(u"DOCLIFESTUS")) ==
                TDbpack::kOldVersionState)
                versions[rows->AsInteger(slot, rows->RequireField(u"DOCID"))] =
                    rows->AsInteger(slot, rows->RequireField(u"DOCLOCORDER"));
        }
        return versions;
    }

    QStringList BlobFolderFiles() const
    {
        QStringList names =
            QDir(archive.BlobFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
};

TEST_F(NewVersionTest, FirstVersionCopiesTheRowAndTheBodyByteForByte)
{
    const QByteArray body = Pattern(3 * 1024 * 1024 + 17, 'a'); // more than one copy chunk
    WriteBody(kDocument, body, "DOCX");
    Keep(3);
    Load();

    ASSERT_EQ(pack->NewVersion(kActing, kDocument, QString()), 0);

    const auto rows = Saved("DOCUMENTS");
    const int slot = rows->FindFirst(rows->RequireField(u"DOCID"), kNewVersion);
    ASSERT_GE(slot, 0);
    const auto column = [&](const char* name) {
        return rows->RequireField(QString::fromLatin1(name));
    };
    EXPECT_EQ(rows->AsInteger(slot, column("DOCFOLDID")), kFolder);
    EXPECT_EQ(rows->AsInteger(slot, column("DOCKINDID")), 7);
    EXPECT_EQ(rows->AsInteger(slot, column("DOCEXTNID")), 3);
    EXPECT_EQ(rows->AsText(slot, column("DOCCODELOCAL")), "C-500");
    EXPECT_EQ(rows->AsText(slot, column("DOCNAMELOCAL")), "Document 500");
    EXPECT_EQ(rows->AsInteger(slot, column("DOCLOCORDER")), 1);
    EXPECT_EQ(rows->AsInteger(slot, column("DOCLIFESTUS")), TDbpack::kOldVersionState);
    EXPECT_EQ(rows->AsInteger(slot, column("DOCSUCSORID")), kDocument);
    EXPECT_EQ(rows->AsInteger(slot, column("DOCWHOID")), kActing);
    EXPECT_DOUBLE_EQ(rows->AsDateTime(slot, column("DOCWHENID")), kNow);

    EXPECT_EQ(BlobBytes(kNewVersion), body);
    EXPECT_EQ(BlobBytes(kDocument), body);
    EXPECT_EQ(SavedInt("TEXTDOCS", "TEXTDOCSID", kNewVersion, "TEXTDOCSIZE"), body.size());
    const auto bodies = Saved("TEXTDOCS");
    EXPECT_EQ(bodies->AsText(bodies->FindFirst(bodies->RequireField(u"TEXTDOCSID"), kNewVersion),
                             bodies->RequireField(u"TEXTEXTENT")),
              "DOCX");
    // The current document is untouched.
    EXPECT_EQ(SavedInt("DOCUMENTS", "DOCID", kDocument, "DOCLIFESTUS"), 1503);
    EXPECT_EQ(SavedInt("DOCUMENTS", "DOCID", kDocument, "DOCWHOID"), 1);
}

struct KeepCase
{
    const char* name;
    std::optional<int> keep; // none: the document has no attribute of kind 991
    std::set<int> staying;   // ids of the earlier versions that remain
};

std::ostream& operator<<(std::ostream& out, const KeepCase& keep)
{
    return out << keep.name;
}

class KeepCountTest : public NewVersionTest, public ::testing::WithParamInterface<KeepCase>
{
};

// Earlier versions 110 (order 1), 120 (order 2) and 130 (order 3), listed out of order.
TEST_P(KeepCountTest, TheNewestStayAndTheRestGoWithTheirRowsAndFiles)
{
    WriteBody(kDocument, Pattern(64, 'd'));
    AddVersion(120, 2);
    AddVersion(130, 3);
    AddVersion(110, 1);
    // Version 110 also carries a thumbnail, an attribute, a stamp and a team row.
    archive.WriteBlob("THB110.blb", 10);
    archive.AddRow("TXTHUMBS", {{"THMBID", 110}, {"THMBSIZE", 10}, {"THMBEXTENT", "PNG"}});
    archive.AddRow("ATTRIBUTES", {{"ATRID", 811}, {"ATRMASTERID", 110}, {"ATRMASTESSNS", 2}});
    archive.AddRow("ATTRIBUTES", {{"ATRID", 812}, {"ATRMASTERID", 110}, {"ATRMASTESSNS", 1}});
    archive.AddRow("STAMPATTRS", {{"STATTRID", 821}, {"STMASTERID", 110}, {"STMASTESSNS", 2}});
    archive.AddRow("TEAMS", {{"TMID", 831}, {"TMMASTERID", 110}, {"TMMASTESSNS", 2}});
    if (GetParam().keep)
        Keep(*GetParam().keep);
    Load();

    ASSERT_EQ(pack->NewVersion(kActing, kDocument, QString()), 0);

    std::map<int, int> expected{{kNewVersion, 4}};
    const std::map<int, int> orders{{110, 1}, {120, 2}, {130, 3}};
    for (int id : GetParam().staying)
        expected[id] = orders.at(id);
    EXPECT_EQ(SavedVersions(), expected);
    for (const auto& [id, order] : orders) {
        const bool stays = GetParam().staying.count(id) > 0;
        EXPECT_EQ(QFile::exists(Blob(id)), stays) << id;
        EXPECT_EQ(SavedInt("TEXTDOCS", "TEXTDOCSID", id, "TEXTDOCSIZE").has_value(), stays) << id;
    }
    const bool oldestStays = GetParam().staying.count(110) > 0;
    EXPECT_EQ(QFile::exists(archive.BlobFolder() + "THB110.blb"), oldestStays);
    EXPECT_EQ(SavedInt("TXTHUMBS", "THMBID", 110, "THMBSIZE").has_value(), oldestStays);
    EXPECT_EQ(SavedInt("ATTRIBUTES", "ATRID", 811, "ATRMASTERID").has_value(), oldestStays);
    EXPECT_EQ(SavedInt("STAMPATTRS", "STATTRID", 821, "STMASTERID").has_value(), oldestStays);
    EXPECT_EQ(SavedInt("TEAMS", "TMID", 831, "TMMASTERID").has_value(), oldestStays);
    // A folder's attribute that happens to share the number is not the version's.
    EXPECT_TRUE(SavedInt("ATTRIBUTES", "ATRID", 812, "ATRMASTERID").has_value());
    EXPECT_EQ(BlobBytes(kNewVersion), Pattern(64, 'd'));
    EXPECT_TRUE(QFile::exists(Blob(kDocument)));
}

INSTANTIATE_TEST_SUITE_P(Versions, KeepCountTest,
                         ::testing::Values(KeepCase{"Missing", std::nullopt, {}},
                                           KeepCase{"Negative", -2, {}}, KeepCase{"Zero", 0, {}},
                                           KeepCase{"One", 1, {}}, KeepCase{"Two", 2, {130}},
                                           KeepCase{"Three", 3, {120, 130}},
                                           KeepCase{"Four", 4, {110, 120, 130}},
                                           KeepCase{"Ten", 10, {110, 120, 130}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NewVersionTest, KeepingOneLeavesExactlyTheNewestAfterEveryCall)
{
    WriteBody(kDocument, Pattern(50, 'k'));
    Keep(1);
    Load();

    for (int call = 1; call <= 3; ++call) {
        ASSERT_EQ(pack->NewVersion(kActing, kDocument, QString()), 0);
        const auto versions = SavedVersions();
        ASSERT_EQ(versions.size(), 1u) << "call " << call;
        EXPECT_EQ(versions.begin()->second, call);
        EXPECT_EQ(BlobBytes(versions.begin()->first), Pattern(50, 'k'));
    }
    // Only the current body and the one version's body are left.
    EXPECT_EQ(BlobFolderFiles().size(), 2u) << BlobFolderFiles().join(' ').toStdString();
}

TEST_F(NewVersionTest, AmongEqualOrdersTheOneReadFirstCountsAsNewer)
{
    WriteBody(kDocument, Pattern(20, 'e'));
    AddVersion(120, 2);
    AddVersion(110, 2);
    Keep(2);
    Load();

    ASSERT_EQ(pack->NewVersion(kActing, kDocument, QString()), 0);

    EXPECT_EQ(SavedVersions(), (std::map<int, int>{{120, 2}, {kNewVersion, 3}}));
}

TEST_F(NewVersionTest, VersionsInAnotherFolderAreNeitherCountedNorPruned)
{
    AddFolder(300, 2);
    WriteBody(kDocument, Pattern(20, 'f'));
    AddVersion(140, 9, 300); // left behind when the document moved
    Keep(1);
    Load();

    ASSERT_EQ(pack->NewVersion(kActing, kDocument, QString()), 0);

    EXPECT_EQ(SavedVersions(), (std::map<int, int>{{140, 9}, {kNewVersion, 1}}));
    EXPECT_TRUE(QFile::exists(Blob(140)));
}

TEST_F(NewVersionTest, DocumentWithoutBodyGetsABodyRowAndNoFile)
{
    archive.AddRow("TEXTDOCS", {{"TEXTDOCSID", kDocument}, {"TEXTDOCSIZE", 0}, {"TEXTEXTENT", ""}});
    Keep(2);
    Load();

    ASSERT_EQ(pack->NewVersion(kActing, kDocument, QString()), 0);

    EXPECT_EQ(SavedVersions(), (std::map<int, int>{{kNewVersion, 1}}));
    EXPECT_EQ(SavedInt("TEXTDOCS", "TEXTDOCSID", kNewVersion, "TEXTDOCSIZE"), 0);
    EXPECT_FALSE(QFile::exists(Blob(kNewVersion)));
}

TEST_F(NewVersionTest, MissingDocumentWritesNothing)
{
    Keep(1);
    Load();
    const auto before = AllTableFiles();

    EXPECT_EQ(pack->NewVersion(kActing, 777, QString()), TDbpack::kMissingRecord);

    EXPECT_EQ(ChangedTables(before), QStringList());
    EXPECT_TRUE(BlobFolderFiles().isEmpty());
}

class FailedCopyTest : public NewVersionTest
{
protected:
    void SetUp() override
    {
        NewVersionTest::SetUp();
        WriteBody(kDocument, Pattern(256 * 1024, 'g'));
        AddVersion(110, 1);
        Keep(1);
        Load();
        before = AllTableFiles();
        filesBefore = BlobFolderFiles();
    }

    // No version row, body row or file was made, and the earlier version is still there.
    void ExpectNothingChanged() const
    {
        EXPECT_EQ(SavedVersions(), (std::map<int, int>{{110, 1}}));
        EXPECT_FALSE(SavedInt("TEXTDOCS", "TEXTDOCSID", kNewVersion, "TEXTDOCSIZE").has_value());
        EXPECT_EQ(BlobBytes(110), Pattern(100 + 110 % 7, char(110)));
        EXPECT_EQ(BlobBytes(kDocument), Pattern(256 * 1024, 'g'));
        EXPECT_EQ(ChangedTables(before), QStringList());
    }

    std::map<QString, QByteArray> before;
    QStringList filesBefore;
};

// On a file system without hard links the body's bytes are copied, and the copy is cut short
// by a file-size limit (works for every user, root included); the table files stay far below it.
TEST_F(FailedCopyTest, CopyCutShortLeavesNoVersionAndPrunesNothing)
{
    vardomel::SetFileFaultHook([](vardomel::FileStep step, const QByteArray&) {
        return step == vardomel::FileStep::Link ? EPERM : 0;
    });
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int result = pack->NewVersion(kActing, kDocument, QString());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    vardomel::SetFileFaultHook({});

    EXPECT_EQ(result, TDbpack::kCopyFailed);
    ExpectNothingChanged();
    EXPECT_EQ(BlobFolderFiles(), filesBefore); // no temporary file left behind
}

TEST_F(FailedCopyTest, TargetThatCannotBeReplacedLeavesNoVersionAndPrunesNothing)
{
    ASSERT_TRUE(QDir().mkdir(Blob(kNewVersion))); // a folder where the copy must go

    EXPECT_EQ(pack->NewVersion(kActing, kDocument, QString()), TDbpack::kTargetNotWritable);

    ExpectNothingChanged();
    EXPECT_TRUE(QFileInfo(Blob(kNewVersion)).isDir());
    EXPECT_EQ(BlobFolderFiles().size(), filesBefore.size() + 1);
}

TEST_F(FailedCopyTest, ALaterCallSucceedsWithTheSameNumber)
{
    ASSERT_TRUE(QDir().mkdir(Blob(kNewVersion)));
    ASSERT_LT(pack->NewVersion(kActing, kDocument, QString()), 0);
    ASSERT_TRUE(QDir().rmdir(Blob(kNewVersion)));

    ASSERT_EQ(pack->NewVersion(kActing, kDocument, QString()), 0);

    EXPECT_EQ(SavedVersions(), (std::map<int, int>{{kNewVersion, 2}}));
    EXPECT_EQ(BlobBytes(kNewVersion), Pattern(256 * 1024, 'g'));
    EXPECT_FALSE(QFile::exists(Blob(110)));
}

// ---- finding and dropping the newest version in a list ----

TDocumentList VersionList(std::initializer_list<std::pair<int, int>> idsAndOrders)
{
    TDocumentList list;
    for (const auto& [id, order] : idsAndOrders) {
        auto document = std::make_unique<TDOCUMENT>();
        document->DOCID = id;
        document->DOCLOCORDER = order;
        list.push_back(std::move(document));
    }
    return list;
}

TEST(NewestVersion, HighestOrderWinsAndTheEarliestAmongEquals)
{
    EXPECT_EQ(TDbpack::NewestVersionIndex(VersionList({})), -1);
    EXPECT_EQ(TDbpack::NewestVersionIndex(VersionList({{1, 3}})), 0);
    EXPECT_EQ(TDbpack::NewestVersionIndex(VersionList({{1, 3}, {2, 7}, {3, 7}, {4, 2}})), 1);
    EXPECT_EQ(TDbpack::NewestVersionIndex(VersionList({{1, -5}, {2, -2}})), 1);

    TDocumentList withEmpty = VersionList({{1, 3}});
    withEmpty.push_back(nullptr);
    withEmpty.push_back(std::make_unique<TDOCUMENT>());
    withEmpty.back()->DOCID = 9;
    withEmpty.back()->DOCLOCORDER = 4;
    EXPECT_EQ(TDbpack::NewestVersionIndex(withEmpty), 2);
}

TEST(NewestVersion, DropRemovesTheNewestOneAtATime)
{
    TDocumentList list = VersionList({{1, 3}, {2, 7}, {3, 7}, {4, 2}});

    EXPECT_EQ(TDbpack::DropNewestVersion(list), 1);
    EXPECT_EQ(TDbpack::DropNewestVersion(list), 1); // id 3 has moved up
    EXPECT_EQ(TDbpack::DropNewestVersion(list), 0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->DOCID, 4);
    EXPECT_EQ(list.FindById(2), nullptr);
    EXPECT_EQ(TDbpack::DropNewestVersion(list), 0);
    EXPECT_EQ(TDbpack::DropNewestVersion(list), -1);
}

} // namespace
