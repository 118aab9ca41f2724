#include "deletingfixture.h"

#include "platform/dataset/table.h"

#include <QFile>
#include <QFileInfo>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>

using vardomel::Table;

FileWriteCounter::FileWriteCounter(const QString& folder)
{
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0)
        inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_MOVED_TO);
}

FileWriteCounter::~FileWriteCounter()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::map<QString, int> FileWriteCounter::Counts()
{
    alignas(inotify_event) std::array<char, 16384> buffer;
    for (;;) {
        const ssize_t length = ::read(fd_, buffer.data(), buffer.size());
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            if (event->len > 0) {
                const QString name = QFile::decodeName(event->name);
                if (name.endsWith(QLatin1String(".xml")))
                    ++counts_[QFileInfo(name).completeBaseName()];
            }
            offset += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    return counts_;
}

void DeletingTest::Load()
{
    pack.reset();
    files = std::make_unique<TdmFiles>(archive.ProgramFolder());
    QString error;
    ASSERT_TRUE(files->DataModuleCreate(&error)) << error.toStdString();
    pack = std::make_unique<TDbpack>(*files);
    writes = std::make_unique<FileWriteCounter>(archive.TableFolder());
}

std::vector<int> DeletingTest::DiskColumn(const QString& tableName, const QString& column) const
{
    Table table;
    QString error;
    EXPECT_TRUE(table.LoadFromFile(archive.TablePath(tableName), &error)) << error.toStdString();
    std::vector<int> values;
    const int field = table.FieldIndex(column);
    if (field < 0) {
        ADD_FAILURE() << "no column " << column.toStdString();
        return values;
    }
    for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
         slot = table.NextLiveSlot(slot + 1))
        values.push_back(table.AsInteger(slot, field));
    return values;
}

std::vector<std::pair<int, int>> DeletingTest::DiskPairs(const QString& table,
                                                         const QString& idColumn,
                                                         const QString& secondColumn) const
{
    const std::vector<int> ids = DiskColumn(table, idColumn);
    const std::vector<int> seconds = DiskColumn(table, secondColumn);
    std::vector<std::pair<int, int>> pairs;
    for (size_t i = 0; i < ids.size() && i < seconds.size(); ++i)
        pairs.emplace_back(ids[i], seconds[i]);
    return pairs;
}

bool DeletingTest::BlobExists(const QString& fileName) const
{
    return QFile::exists(archive.BlobFolder() + fileName);
}

void DeletingTest::AddDocument(int id, int folder, int lifeState, int successor)
{
    archive.AddRow("DOCUMENTS", {{"DOCID", id},
                                 {"DOCFOLDID", folder},
                                 {"DOCLIFESTUS", lifeState},
                                 {"DOCSUCSORID", successor},
                                 {"DOCWHOID", 11}});
}

void DeletingTest::AddDocumentBodies(int id)
{
    archive.AddRow("TEXTDOCS", {{"TEXTDOCSID", id}, {"TEXTDOCSIZE", 10}, {"TEXTEXTENT", "PDF"}});
    archive.AddRow("TXTHUMBS", {{"THMBID", id}, {"THMBSIZE", 5}, {"THMBEXTENT", "PNG"}});
    archive.WriteBlob(QStringLiteral("DNT%1.blb").arg(id), 10);
    archive.WriteBlob(QStringLiteral("THB%1.blb").arg(id), 5);
}

void DeletingTest::AddTemplateDocument(int id, int folder, int lifeState, int successor, int kind)
{
    archive.AddRow("TEMPLDOCS", {{"TMDCID", id},
                                 {"TMDCFOLDID", folder},
                                 {"TMDCKINDID", kind},
                                 {"TMDCLIFESTUS", lifeState},
                                 {"TMDCSUCSORID", successor}});
    archive.AddRow("TEMPLBODIES",
                   {{"TMBDID", id}, {"TMBDSIZE", 7}, {"TMBDEXTENT", "DOC"}, {"TMDCID", id}});
    archive.WriteBlob(QStringLiteral("SHL%1.blb").arg(id), 7);
}

void DeletingTest::AddFolder(int id, int parent, int lifeState)
{
    archive.AddRow("FOLDERS", {{"FOLDID", id},
                               {"FOLDMASTERID", parent},
                               {"FOLDLIFESTTUS", lifeState},
                               {"FOLDTWHOID", 11}});
}

void DeletingTest::AddTemplate(int id, int parent, int lifeState, int successor, int category)
{
    archive.AddRow("TEMPLATES", {{"TEMPLID", id},
                                 {"TEMPLMASTERID", parent},
                                 {"TEMPLLIFESTTUS", lifeState},
                                 {"TEMPSUCSORID", successor},
                                 {"TEMPLCATEGORY", category}});
}

void DeletingTest::AddAttribute(int id, int master, int ownerKind)
{
    archive.AddRow("ATTRIBUTES",
                   {{"ATRID", id}, {"ATRMASTERID", master}, {"ATRMASTESSNS", ownerKind}});
}

void DeletingTest::AddStamp(int id, int master, int ownerKind)
{
    archive.AddRow("STAMPATTRS",
                   {{"STATTRID", id}, {"STMASTERID", master}, {"STMASTESSNS", ownerKind}});
}

void DeletingTest::AddTeam(int id, int master, int ownerKind, int employee)
{
    archive.AddRow(
        "TEAMS",
        {{"TMID", id}, {"TMMASTERID", master}, {"TMMASTESSNS", ownerKind}, {"TMEMPID", employee}});
}

void DeletingTest::AddOwner(int id, int folder, int manager)
{
    archive.AddRow("OWNERS", {{"WRID", id}, {"WRMASTER", folder}, {"WREMPID", manager}});
}

void DeletingTest::AddMembership(int id, int member, int group)
{
    archive.AddRow("OWNERSHIPS", {{"WSMASTERID", id}, {"WSMASTESSNS", member}, {"WSWRID", group}});
}

void DeletingTest::AddEmployee(int id, int category, int department)
{
    archive.AddRow("EMPLOYEES", {{"EMPID", id}, {"EMPMGR", category}, {"EMPDEPTID", department}});
}
