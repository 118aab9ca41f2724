#include "client/common/ShellExt.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// XDG folders of its own for each test, so that nothing of the machine's desktop answers.
// The shared MIME database is linked in from the system, as the only thing borrowed.
class ShellExtLookup : public ::testing::Test
{
protected:
    // The MIME database keeps the folders it found, so they outlive every test.
    static void SetUpTestSuite()
    {
        s_mimeRoot = std::make_unique<QTemporaryDir>();
        QFile::link("/usr/share/mime", s_mimeRoot->filePath("mime"));
    }
    static void TearDownTestSuite() { s_mimeRoot.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        for (const char* folder : {"config-home", "config-dir", "data-home", "data-dir"})
            ASSERT_TRUE(QDir(m_root.path()).mkpath(folder));
        qputenv("XDG_CONFIG_HOME", Path("config-home").toUtf8());
        qputenv("XDG_CONFIG_DIRS", Path("config-dir").toUtf8());
        qputenv("XDG_DATA_HOME", Path("data-home").toUtf8());
        qputenv("XDG_DATA_DIRS", (Path("data-dir") + ':' + s_mimeRoot->path()).toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
    }

    QString Path(const QString& relative) const { return m_root.filePath(relative); }

    void Write(const QString& relative, const QString& text)
    {
        const QString path = Path(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    void WriteApp(const QString& relative, const QString& exec, const QString& extra = {})
    {
        Write(relative, "[Desktop Entry]\nType=Application\nName=" +
                            QFileInfo(relative).baseName() + "\nExec=" + exec + "\n" + extra);
    }

    void WriteDefault(const QString& folder, const QString& mimeType, const QString& ids)
    {
        Write(folder + "/mimeapps.list", "[Default Applications]\n" + mimeType + "=" + ids + "\n");
    }

    // Every file and folder below the root with its size and contents.
    QMap<QString, QByteArray> Snapshot() const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(m_root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            files.insert(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("dir"));
        }
        return files;
    }

    static inline std::unique_ptr<QTemporaryDir> s_mimeRoot;
    QTemporaryDir m_root;
};

TEST_F(ShellExtLookup, FindsTheDefaultProgramWithItsArgumentsExpanded)
{
    WriteDefault("config-home", "application/pdf", "vendor-reader.desktop;");
    WriteApp("data-dir/applications/vendor/reader.desktop",
             R"("/opt/Pdf Reader/bin/read" --title "My \\"Docs\\"" %i --from=%k %U)",
             "Icon=reader-icon\n");

    TShellExt shell;
    shell.SetExtension(".pdf");
    ASSERT_TRUE(shell.LookupAssociation());
    EXPECT_FALSE(shell.OpenWithMe());
    EXPECT_EQ(shell.ExtDescription(), "application/pdf");
    EXPECT_EQ(shell.OpenWith(), "/opt/Pdf Reader/bin/read");
    EXPECT_EQ(shell.ParamString(), R"(--title "My \"Docs\"" %i --from=%k %U)");
    const QString desktopFile = Path("data-dir/applications/vendor/reader.desktop");
    EXPECT_EQ(shell.DesktopFile(), desktopFile);
    EXPECT_EQ(shell.Arguments("/work/a b.pdf"),
              (QStringList{"--title", R"(My "Docs")", "--icon", "reader-icon",
                           "--from=" + desktopFile, "/work/a b.pdf"}));
}

TEST_F(ShellExtLookup, MoreImportantFoldersWinInTheFreedesktopOrder)
{
    const QStringList folders{"config-home", "config-dir", "data-home/applications",
                              "data-dir/applications"};
    for (int i = 0; i < folders.size(); ++i) {
        WriteApp(QString("data-dir/applications/app%1.desktop").arg(i),
                 QString("prog%1 %f").arg(i));
        WriteDefault(folders[i], "text/plain", QString("app%1.desktop").arg(i));
    }
    TShellExt shell;
    shell.SetExtension("txt");
    for (int i = 0; i < folders.size(); ++i) {
        ASSERT_TRUE(shell.LookupAssociation()) << folders[i].toStdString();
        EXPECT_EQ(shell.OpenWith(), QString("prog%1").arg(i)) << folders[i].toStdString();
        QFile::remove(Path(folders[i] + "/mimeapps.list"));
    }
}

TEST_F(ShellExtLookup, DefaultApplicationsComeBeforeAddedAssociations)
{
    WriteApp("data-dir/applications/added.desktop", "added-prog %f");
    WriteApp("data-dir/applications/default.desktop", "default-prog %f");
    Write("config-home/mimeapps.list", "[Added Associations]\ntext/plain=added.desktop;\n");
    WriteDefault("data-dir/applications", "text/plain", "default.desktop");

    TShellExt shell;
    shell.SetExtension(".txt");
    ASSERT_TRUE(shell.LookupAssociation());
    EXPECT_EQ(shell.OpenWith(), "default-prog");
}

TEST_F(ShellExtLookup, PassesOverMissingAndRemovedApplications)
{
    WriteApp("data-dir/applications/removed.desktop", "removed-prog %f");
    WriteApp("data-dir/applications/listed.desktop", "listed-prog %f", "MimeType=text/plain;\n");
    WriteApp("data-dir/applications/added.desktop", "added-prog %f");
    Write("config-home/mimeapps.list", "[Default Applications]\ntext/plain=not-installed.desktop\n"
                                       "[Removed Associations]\ntext/plain=removed.desktop\n");
    Write("data-dir/applications/mimeapps.list",
          "[Added Associations]\ntext/plain=removed.desktop;added.desktop\n");

    TShellExt shell;
    shell.SetExtension(".txt");
    ASSERT_TRUE(shell.LookupAssociation());
    EXPECT_EQ(shell.OpenWith(), "added-prog");

    QFile::remove(Path("data-dir/applications/added.desktop"));
    ASSERT_TRUE(shell.LookupAssociation());
    EXPECT_EQ(shell.OpenWith(), "listed-prog") << "a .desktop file listing the type";
}

TEST_F(ShellExtLookup, UserApplicationsHideSystemOnesOfTheSameId)
{
    WriteApp("data-dir/applications/viewer.desktop", "system-viewer %f");
    WriteApp("data-home/applications/viewer.desktop", "user-viewer %f");
    WriteDefault("config-home", "image/jpeg", "viewer.desktop");

    TShellExt shell;
    shell.SetExtension(".JPG");
    ASSERT_TRUE(shell.LookupAssociation());
    EXPECT_EQ(shell.OpenWith(), "user-viewer");
}

TEST_F(ShellExtLookup, ParentTypesLendTheirProgram)
{
    WriteApp("data-dir/applications/editor.desktop", "fixture-editor %f");
    WriteDefault("config-home", "text/plain", "editor.desktop");

    TShellExt shell;
    shell.SetExtension(".c");
    ASSERT_TRUE(shell.LookupAssociation());
    EXPECT_EQ(shell.ExtDescription(), "text/x-csrc");
    EXPECT_EQ(shell.OpenWith(), "fixture-editor");
}

TEST_F(ShellExtLookup, RelativeProgramsAreResolvedOnThePath)
{
    WriteApp("data-dir/applications/sh.desktop", "sh -e %f");
    WriteDefault("config-home", "application/pdf", "sh.desktop");

    TShellExt shell;
    shell.SetExtension(".pdf");
    ASSERT_TRUE(shell.LookupAssociation());
    EXPECT_TRUE(QDir::isAbsolutePath(shell.OpenWith())) << shell.OpenWith().toStdString();
    EXPECT_EQ(QFileInfo(shell.OpenWith()).fileName(), "sh");
    EXPECT_EQ(shell.Arguments("x.pdf"), (QStringList{"-e", "x.pdf"}));
}

TEST_F(ShellExtLookup, NoProgramIsNoAssociation)
{
    TShellExt shell;
    shell.SetExtension(".pdf");
    EXPECT_FALSE(shell.LookupAssociation());
    EXPECT_FALSE(shell.HasAssociation());
    EXPECT_FALSE(shell.OpenWithMe());
    EXPECT_EQ(shell.OpenWith(), "");
    EXPECT_EQ(shell.ParamString(), "");
    EXPECT_TRUE(shell.Arguments("a.pdf").isEmpty());
    EXPECT_EQ(shell.ExtDescription(), "application/pdf") << "the type is known without a program";
    EXPECT_FALSE(shell.FileDescription().isEmpty());
}

TEST_F(ShellExtLookup, UnusableDesktopEntriesAreNoAssociation)
{
    const QStringList entries{
        "[Desktop Entry]\nType=Application\nName=No exec\n",
        "[Desktop Entry]\nType=Application\nExec=\n",
        "[Desktop Entry]\nType=Application\nExec=\"/opt/viewer %f\n",
        "[Desktop Entry]\nType=Application\nExec=viewer %z\n",
        "[Desktop Entry]\nType=Application\nExec=sh -c 'viewer %f'\n",
        "[Desktop Entry]\nType=Application\nExec=viewer %f\nHidden=true\n",
        "[Desktop Entry]\nType=Link\nExec=viewer %f\n",
        "[Desktop Entry]\nType=Application\nExec=viewer %f\nTryExec=/nonexistent/viewer\n",
        "[Other Group]\nType=Application\nExec=viewer %f\n",
    };
    WriteDefault("config-home", "application/pdf", "viewer.desktop");
    TShellExt shell;
    shell.SetExtension(".pdf");
    for (const QString& entry : entries) {
        Write("data-dir/applications/viewer.desktop", entry);
        EXPECT_FALSE(shell.LookupAssociation()) << entry.toStdString();
        EXPECT_EQ(shell.OpenWith(), "") << entry.toStdString();
    }
}

TEST_F(ShellExtLookup, KnowsTheTypeOfCommonExtensionsWrittenAnyWay)
{
    const QList<std::pair<QString, QString>> cases{
        {".pdf", "application/pdf"}, {"pdf", "application/pdf"}, {".PDF", "application/pdf"},
        {".txt", "text/plain"},      {"TXT", "text/plain"},      {".jpg", "image/jpeg"},
        {"Jpg", "image/jpeg"},       {" .jpg ", "image/jpeg"},
    };
    TShellExt shell;
    for (const auto& [extension, mimeType] : cases) {
        shell.SetExtension(extension);
        shell.LookupAssociation();
        EXPECT_EQ(shell.ExtDescription(), mimeType) << extension.toStdString();
        EXPECT_FALSE(shell.FileDescription().isEmpty()) << extension.toStdString();
        EXPECT_FALSE(shell.Icon().isNull()) << extension.toStdString();
    }
}

TEST_F(ShellExtLookup, UnknownExtensionClearsEverything)
{
    WriteApp("data-dir/applications/reader.desktop", "reader %f");
    WriteDefault("config-home", "application/pdf", "reader.desktop");
    TShellExt shell;
    shell.SetExtension(".pdf");
    ASSERT_TRUE(shell.LookupAssociation());

    for (const char* extension : {".zzqxv", "", ".", "a/b"}) {
        shell.SetExtension(extension);
        EXPECT_FALSE(shell.LookupAssociation()) << extension;
        EXPECT_EQ(shell.ExtDescription(), "");
        EXPECT_EQ(shell.FileDescription(), "");
        EXPECT_EQ(shell.OpenWith(), "");
        EXPECT_EQ(shell.ParamString(), "");
        EXPECT_TRUE(shell.Icon().isNull());
    }
}

TEST_F(ShellExtLookup, WritesNothing)
{
    WriteApp("data-dir/applications/reader.desktop", "reader %f");
    WriteDefault("config-home", "application/pdf", "reader.desktop");
    Write("data-home/applications/mimeapps.list", "[Added Associations]\ntext/plain=x.desktop\n");
    ASSERT_TRUE(QDir(Path("config-dir")).removeRecursively());
    const QMap<QString, QByteArray> before = Snapshot();

    TShellExt shell;
    for (const char* extension : {".pdf", ".txt", ".jpg", ".zzqxv"}) {
        shell.SetExtension(extension);
        shell.LookupAssociation();
    }
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(QFileInfo::exists(Path("config-dir")));
}

TEST(ShellExtProperties, OpenWithFollowsOpenWithMe)
{
    TShellExt shell;
    EXPECT_TRUE(shell.OpenWithMe());
    EXPECT_EQ(shell.OpenWith(), "[Self]");
    EXPECT_EQ(shell.IconIndex(), 0);
    EXPECT_EQ(shell.Arguments("a.txt"), QStringList{"a.txt"});

    shell.SetOpenWith("/usr/bin/other");
    EXPECT_EQ(shell.OpenWith(), "[Self]") << "ignored while the program opens its own files";

    shell.SetOpenWithMe(false);
    EXPECT_EQ(shell.OpenWith(), "[Self]");
    shell.SetOpenWith("/usr/bin/other");
    EXPECT_EQ(shell.OpenWith(), "/usr/bin/other");

    shell.SetOpenWithMe(true);
    EXPECT_EQ(shell.OpenWith(), QCoreApplication::applicationFilePath());
}

} // namespace
