#pragma once

#include "platform/core/atomicfile.h"
#include "platform/core/writerefusal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fresh table folder with its body folder "BLOBs", for the tests of the commit layer.
class TableFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir("BLOBs"));
    }

    // A test that fails a step or refuses writes leaves neither behind for the next one.
    void TearDown() override
    {
        vardomel::SetFileFaultHook({});
        vardomel::WriteRefusal::ResetForTests();
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray Read(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
};
