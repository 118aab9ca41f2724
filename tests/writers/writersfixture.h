#pragma once

#include "tests/data/archivefixture.h"

#include "data/uDBpack.h"
#include "data/uDmFiles.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A temporary archive that a test fills row by row, then loads and works on through TDbpack;
// what an operation left behind is read back from the files on disk.
class WritersTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(archive.IsValid()); }

    // Loads the archive as it stands on disk into a fresh data module and TDbpack.
    void Load();

    // The rows of a table file as loaded from disk: column -> value, a null as an invalid
    // QVariant, date-times as whole milliseconds (qint64).
    std::vector<QVariantMap> DiskRows(const QString& table) const;
    // The first row on disk whose id column holds id; empty when there is none.
    QVariantMap DiskRow(const QString& table, const QString& idColumn, int id) const;
    std::vector<int> DiskIds(const QString& table, const QString& idColumn) const;

    // Overwrites a table file with a marker, so that a test sees whether it was saved.
    void MarkFile(const QString& table) const;
    bool FileStillMarked(const QString& table) const;

    TestArchive archive;
    std::unique_ptr<TdmFiles> files;
    std::unique_ptr<TDbpack> pack;
};

// A date-time as the rows from DiskRows hold it.
qint64 Ms(vardomel::TDateTime value);

// Expects every column of expected to hold its value in row.
void ExpectColumns(const QVariantMap& row, const QVariantMap& expected);
