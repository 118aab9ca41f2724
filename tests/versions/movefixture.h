#pragma once

#include "tests/data/archivefixture.h"

#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "platform/core/datetime.h"
#include "platform/dataset/table.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

// An archive filled row by row, then loaded; what the operations wrote is read back from the
// files on disk, never from the tables in memory.
class MoveFixture : public ::testing::Test
{
protected:
    static constexpr int kActing = 101;
    static constexpr vardomel::TDateTime kNow = 45123.5; // exact to the millisecond

    void Load()
    {
        ASSERT_TRUE(archive.IsValid());
        QString error;
        ASSERT_TRUE(files.DataModuleCreate(&error)) << error.toStdString();
        pack = std::make_unique<TDbpack>(files);
    }

    void AddFolder(int id, int parent, int order = 1)
    {
        archive.AddRow("FOLDERS", {{"FOLDID", id},
                                   {"FOLDMASTERID", parent},
                                   {"FOLDLIFESTTUS", 1503},
                                   {"FOLDCODE", QStringLiteral("F%1").arg(id)},
                                   {"FOLDTWHOID", 1},
                                   {"FOLDWHENID", 40000.0},
                                   {"FOLDLOCORDER", order}});
    }

    void AddDocument(int id, int folder, int order, int lifeState = 1503, int successor = -1)
    {
        archive.AddRow("DOCUMENTS", {{"DOCID", id},
                                     {"DOCFOLDID", folder},
                                     {"DOCKINDID", 7},
                                     {"DOCEXTNID", 3},
                                     {"DOCCODELOCAL", QStringLiteral("C-%1").arg(id)},
                                     {"DOCNAMELOCAL", QStringLiteral("Document %1").arg(id)},
                                     {"DOCWHOID", 1},
                                     {"DOCWHENID", 40000.0},
                                     {"DOCLOCORDER", order},
                                     {"DOCLIFESTUS", lifeState},
                                     {"DOCSUCSORID", successor}});
    }

    // A table file as it stands on disk.
    std::unique_ptr<vardomel::Table> Saved(const QString& table) const
    {
        auto rows = std::make_unique<vardomel::Table>();
        QString error;
        EXPECT_TRUE(rows->LoadFromFile(archive.TablePath(table), &error)) << error.toStdString();
        return rows;
    }

    // One integer column of the saved row with that id; none when there is no such row.
    std::optional<int> SavedInt(const QString& table, const QString& idColumn, int id,
                                const QString& column) const
    {
        const auto rows = Saved(table);
        const int slot = rows->FindFirst(rows->RequireField(idColumn), id);
        if (slot < 0)
            return std::nullopt;
        return rows->AsInteger(slot, rows->RequireField(column));
    }

    std::optional<double> SavedTime(const QString& table, const QString& idColumn, int id,
                                    const QString& column) const
    {
        const auto rows = Saved(table);
        const int slot = rows->FindFirst(rows->RequireField(idColumn), id);
        if (slot < 0)
            return std::nullopt;
        return rows->AsDateTime(slot, rows->RequireField(column));
    }

    QByteArray FileBytes(const QString& table) const
    {
        QFile file(archive.TablePath(table));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The bytes of every table file, to show that an operation wrote nothing.
    std::map<QString, QByteArray> AllTableFiles() const
    {
        std::map<QString, QByteArray> content;
        for (const QString& name : QDir(archive.TableFolder()).entryList({"*.xml"}, QDir::Files)) {
            QFile file(archive.TableFolder() + name);
            if (file.open(QIODevice::ReadOnly))
                content[name] = file.readAll();
        }
        return content;
    }

    // The table files whose bytes differ from a snapshot taken with AllTableFiles.
    QStringList ChangedTables(const std::map<QString, QByteArray>& before) const
    {
        QStringList changed;
        const auto now = AllTableFiles();
        for (const auto& [name, content] : now) {
            const auto old = before.find(name);
            if (old == before.end() || old->second != content)
                changed << name;
        }
        return changed;
    }

    TestArchive archive;
    TdmFiles files{archive.ProgramFolder()};
    std::unique_ptr<TDbpack> pack;
    vardomel::ScopedClock clock{kNow};
};
