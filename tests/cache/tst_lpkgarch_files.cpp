// The facade's file and process utilities.

#include "data/ulpkgArch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Permissions are set after writing, so a file meant to be read-only still gets its content first.
// An ASSERT failure returns only from this helper, with the failure recorded.
void WriteFile(const QString& path, const QByteArray& content, QFile::Permissions permissions = {})
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
    file.close();
    if (permissions) {
        ASSERT_TRUE(file.setPermissions(permissions));
    }
}

// Blanks at the ends are trimmed, and other characters that are not kept become underscores. A
// name not starting with a letter or underscore gets one more underscore in front, so "-a" gives
// "__a" and "2004 plan" gives "_2004_plan". Cyrillic letters are kept while "Ä" is replaced.
TEST(ValidFileName, KeepsLettersDigitsAndUnderscoresOnly)
{
    const struct
    {
        QString text;
        QString expected;
    } cases[] = {
        {"   ", ""},
        {"", ""},
        {"_a.b", "_a_b"},
        {"1", "_1"},
        {"-a", "__a"},
        {"report.doc", "report_doc"},
        {"2004 plan", "_2004_plan"},
        {"  plan  ", "plan"},
        {QString::fromUtf8("Договор"), QString::fromUtf8("Договор")},
        {QString::fromUtf8("Ärger"), QString::fromUtf8("__rger")},
        {"a/b\\c:d", "a_b_c_d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TlpkgArch::ValidFileName(c.text), c.expected) << c.text.toStdString();
}

TEST(ShortenPath, CutsLeadingDirectoriesUntilThePathFits)
{
    const struct
    {
        QString path;
        int maximum;
        QString expected;
    } cases[] = {
        {R"(C:\Archive\Reports\2004\March\list.txt)", 25, R"(C:\...\March\list.txt)"},
        {R"(C:\Archive\Reports\2004\March\list.txt)", 34, R"(C:\...\Reports\2004\March\list.txt)"},
        {R"(C:\Archive\Reports\2004\March\list.txt)", 26, R"(C:\...\2004\March\list.txt)"},
        {R"(C:\Archive\Reports\2004\March\list.txt)", 200,
         R"(C:\Archive\Reports\2004\March\list.txt)"},
        {R"(C:\Archive\list.txt)", 3, R"(list.txt)"},
        {"/home/anna/archive/reports/list.txt", 24, "/.../reports/list.txt"},
        {"/home/anna/list.txt", 5, "list.txt"},
        {"relative/dir/list.txt", 16, ".../dir/list.txt"},
        {"relative/dir/list.txt", 15, ".../list.txt"},
        {"/.hidden/a/list.txt", 16, "/.../a/list.txt"},
        {"list.txt", 3, "list.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TlpkgArch::ShortenPath(c.path, c.maximum), c.expected)
            << c.path.toStdString() << " / " << c.maximum;
}

TEST(ShellErrorText, NamesTheListedCodesOfTableOne)
{
    // Codes 0, 2, 5 and 11 with second argument 1 have texts; code 6, or second argument 2, gives
    // an empty string.
    EXPECT_EQ(TlpkgArch::ShellErrorText(0, 1), "Ok");
    EXPECT_EQ(TlpkgArch::ShellErrorText(2, 1), "The system cannot find the file specified");
    EXPECT_EQ(TlpkgArch::ShellErrorText(5, 1), "Access is denied");
    EXPECT_EQ(TlpkgArch::ShellErrorText(11, 1),
              "An attempt was made to load a program with an incorrect format");
    EXPECT_EQ(TlpkgArch::ShellErrorText(6, 1), "");
    EXPECT_EQ(TlpkgArch::ShellErrorText(2, 2), "");
}

TEST(FileSize, IsTheFileLengthOrZero)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("five"), "12345");
    EXPECT_EQ(TlpkgArch::FileSize(dir.filePath("five")), 5);
    EXPECT_EQ(TlpkgArch::FileSize(dir.filePath("missing")), 0);
    // A missing file and a directory both give 0.
    EXPECT_EQ(TlpkgArch::FileSize(dir.path()), 0);
}

class RunCommand : public ::testing::Test
{
protected:
    // The tool folder's name has a blank, so every program path started here contains one.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(dir.filePath("my tools"))); }

    QTemporaryDir dir;
    const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
};

TEST_F(RunCommand, StartsAProgramWhosePathHasBlanksAndWaitsForIt)
{
    const QString program = dir.filePath("my tools/write mark.sh");
    // The script sleeps before writing its mark, so a RunCommand that did not wait would return
    // before the file exists.
    WriteFile(program, "#!/bin/sh\nsleep 0.2\nprintf started > \"$1\"\n", executable);
    // The target name holds blanks and a semicolon; finding the file under exactly that name shows
    // it reached the script as one argument.
    const QString target = dir.filePath("the mark; rm -rf x.txt");

    EXPECT_EQ(TlpkgArch::RunCommand({program, target}, 1, true), 0);

    QFile mark(target);
    ASSERT_TRUE(mark.open(QIODevice::ReadOnly)); // written before RunCommand returned
    EXPECT_EQ(mark.readAll(), "started");
}

TEST_F(RunCommand, FindsAProgramByNameAndStartsWithoutWaiting)
{
    // A bare name is found through the search path and returns 0 both when waiting and when not.
    EXPECT_EQ(TlpkgArch::RunCommand({"true"}, 1, true), 0);
    EXPECT_EQ(TlpkgArch::RunCommand({"true"}, 1, false), 0);
}

TEST_F(RunCommand, ReportsAProgramThatNeverStarted)
{
    const QString plain = dir.filePath("my tools/not executable.sh");
    WriteFile(plain, "#!/bin/sh\nexit 0\n", QFile::ReadOwner | QFile::WriteOwner);
    // A program that never started reports 2 when its path or name does not exist or the list is
    // empty. It reports 5 when the file lacks execute permission or is a directory, whether
    // waiting or not.
    EXPECT_EQ(TlpkgArch::RunCommand({dir.filePath("my tools/missing")}, 1, true), 2);
    EXPECT_EQ(TlpkgArch::RunCommand({"vardomel-no-such-program-here"}, 1, false), 2);
    EXPECT_EQ(TlpkgArch::RunCommand({plain, "x"}, 1, true), 5);
    EXPECT_EQ(TlpkgArch::RunCommand({plain}, 1, false), 5);
    EXPECT_EQ(TlpkgArch::RunCommand({dir.filePath("my tools")}, 1, true), 5);
    EXPECT_EQ(TlpkgArch::RunCommand({}, 1, true), 2);
}

class DeleteFolderTree : public ::testing::Test
{
protected:
    QTemporaryDir dir;
};

// The tree holds a hidden file, a read-only file, a nested folder, links to a folder and a file
// outside it, and a dangling link. Given with a trailing slash, the whole tree must go while the
// outside folder and its file stay.
TEST_F(DeleteFolderTree, DeletesEverythingButNeverFollowsALink)
{
    const QString outside = dir.filePath("outside");
    const QString tree = dir.filePath("tree");
    ASSERT_TRUE(QDir().mkpath(outside + "/inner"));
    WriteFile(outside + "/keep.txt", "keep");
    ASSERT_TRUE(QDir().mkpath(tree + "/sub/deeper"));
    WriteFile(tree + "/a.txt", "a");
    WriteFile(tree + "/.hidden", "h");
    WriteFile(tree + "/sub/read-only.txt", "r", QFile::ReadOwner);
    WriteFile(tree + "/sub/deeper/b.txt", "b");
    ASSERT_TRUE(QFile::link(outside, tree + "/sub/link to outside"));
    ASSERT_TRUE(QFile::link(outside + "/keep.txt", tree + "/file link"));
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), tree + "/broken link"));

    TlpkgArch::DeleteFolderTree(tree + "/");

    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
    EXPECT_TRUE(QFileInfo(outside + "/inner").isDir());
}

// Given as the folder, a link stays with what it leads to, however the path ends: "link/"
// is the form the program's own folder names take, and a plain lstat of it follows the link.
TEST_F(DeleteFolderTree, LeavesALinkedFolderItselfAlone)
{
    const QString target = dir.filePath("target");
    ASSERT_TRUE(QDir().mkpath(target + "/inner"));
    WriteFile(target + "/keep.txt", "keep");
    WriteFile(target + "/inner/deep.txt", "deep");
    ASSERT_TRUE(QFile::link(target, dir.filePath("link")));
    ASSERT_TRUE(QFile::link(target + "/keep.txt", dir.filePath("file link")));
    // Each spelling, with or without trailing slashes, and for both links, must leave both links
    // and everything they lead to in place.
    for (const char* given : {"link", "link/", "link//", "file link", "file link/"}) {
        SCOPED_TRACE(given);
        TlpkgArch::DeleteFolderTree(dir.filePath(given));
        EXPECT_TRUE(QFileInfo(dir.filePath("link")).isSymLink());
        EXPECT_TRUE(QFileInfo(dir.filePath("file link")).isSymLink());
        EXPECT_TRUE(QFileInfo::exists(target + "/keep.txt"));
        EXPECT_TRUE(QFileInfo::exists(target + "/inner/deep.txt"));
    }
}

TEST_F(DeleteFolderTree, AnEmptyPathDeletesNothing)
{
    WriteFile(dir.filePath("keep.txt"), "keep");
    const QString previous = QDir::currentPath();
    // The working directory is moved to the temporary folder so an empty path taken as relative
    // would point at the folder holding keep.txt; the file must still be there.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    TlpkgArch::DeleteFolderTree(QString());
    QDir::setCurrent(previous);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("keep.txt")));
}

} // namespace
