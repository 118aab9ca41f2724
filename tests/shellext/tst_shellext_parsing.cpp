#include "client/common/ShellExtXdg.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vardomel::xdg;

namespace {

struct SplitCase
{
    const char* exec;
    std::optional<QStringList> expected;
};

class SplitExecTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitExecTest, UndoesTheQuotingRules)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(SplitExec(QString::fromUtf8(c.exec)), c.expected) << c.exec;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitExecTest,
    ::testing::Values(SplitCase{"viewer %f", QStringList{"viewer", "%f"}},
                      SplitCase{"  viewer\t--a   --b  ", QStringList{"viewer", "--a", "--b"}},
                      SplitCase{R"("/opt/My App/view" %U)", QStringList{"/opt/My App/view", "%U"}},
                      SplitCase{R"(v "say \"hi\" \$HOME \\ \`x\`")",
                                QStringList{"v", R"(say "hi" $HOME \ `x`)"}},
                      SplitCase{R"(v "a\b")", QStringList{"v", R"(a\b)"}},
                      SplitCase{R"(v "" %f)", QStringList{"v", "", "%f"}},
                      SplitCase{R"(v --title="A B")", QStringList{"v", "--title=A B"}},
                      SplitCase{"", QStringList{}}, SplitCase{R"(v "open)", std::nullopt},
                      SplitCase{"sh -c 'echo x'", std::nullopt}, SplitCase{"v $HOME", std::nullopt},
                      SplitCase{"v a|b", std::nullopt}, SplitCase{"v a;b", std::nullopt},
                      SplitCase{R"(v a\ b)", std::nullopt}));

struct ExpandCase
{
    QStringList arguments;
    std::optional<QStringList> expected;
};

class ExpandExecTest : public ::testing::TestWithParam<ExpandCase>
{
};

TEST_P(ExpandExecTest, TurnsFieldCodesIntoTheFile)
{
    const ExpandCase& c = GetParam();
    const ExecContext context{"doc-icon", "Doc Viewer", "/apps/viewer.desktop"};
    EXPECT_EQ(ExpandExec(c.arguments, "/tmp/a b.pdf", context), c.expected)
        << c.arguments.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandExecTest,
    ::testing::Values(
        ExpandCase{{"v", "%f"}, QStringList{"v", "/tmp/a b.pdf"}},
        ExpandCase{{"v", "%F"}, QStringList{"v", "/tmp/a b.pdf"}},
        ExpandCase{{"v", "%u"}, QStringList{"v", "/tmp/a b.pdf"}},
        ExpandCase{{"v", "%U", "--end"}, QStringList{"v", "/tmp/a b.pdf", "--end"}},
        ExpandCase{{"v", "--file=%f"}, QStringList{"v", "--file=/tmp/a b.pdf"}},
        ExpandCase{{"v", "--new"}, QStringList{"v", "--new", "/tmp/a b.pdf"}},
        ExpandCase{{"v", "%i", "%f"}, QStringList{"v", "--icon", "doc-icon", "/tmp/a b.pdf"}},
        ExpandCase{{"v", "%c", "%k", "%f"},
                   QStringList{"v", "Doc Viewer", "/apps/viewer.desktop", "/tmp/a b.pdf"}},
        ExpandCase{{"v", "100%%", "%d", "%N", "%f"}, QStringList{"v", "100%", "/tmp/a b.pdf"}},
        ExpandCase{{"v", "", "%f"}, QStringList{"v", "", "/tmp/a b.pdf"}},
        ExpandCase{{"v", "%z"}, std::nullopt}, ExpandCase{{"v", "abc%"}, std::nullopt},
        ExpandCase{{"v", "--x%i"}, std::nullopt}, ExpandCase{{}, std::nullopt},
        ExpandCase{{"", "%f"}, std::nullopt}));

TEST(ExpandExec, IconCodeVanishesWithoutAnIcon)
{
    EXPECT_EQ(ExpandExec({"v", "%i", "%k", "%f"}, "f", ExecContext{}), (QStringList{"v", "f"}));
}

TEST(JoinExec, QuotesOnlyWhatNeedsIt)
{
    EXPECT_EQ(JoinExec({"--new", "%U"}), "--new %U");
    EXPECT_EQ(JoinExec({"a b", "", R"(x"$\)"}), R"("a b" "" "x\"\$\\")");
    const QStringList roundTrip{"--title", "A B", R"(q"`$\)", "%f"};
    EXPECT_EQ(SplitExec(JoinExec(roundTrip)), roundTrip);
}

TEST(KeyFileValues, UnescapesStringsAndSplitsLists)
{
    EXPECT_EQ(UnescapeString(R"(a\sb\tc\nd\re\\f\;)"), "a b\tc\nd\re\\f\\;");
    EXPECT_EQ(SplitList(R"(a.desktop;b\;c.desktop;;d.desktop;)"),
              (QStringList{"a.desktop", "b;c.desktop", "d.desktop"}));
    EXPECT_TRUE(SplitList("").isEmpty());
}

TEST(MimeAppsListParse, ReadsTheThreeSectionsWithLowerCaseTypes)
{
    const MimeAppsList list = MimeAppsList::Parse("# comment\n"
                                                  "[Default Applications]\r\n"
                                                  "Application/PDF = first.desktop;second.desktop\n"
                                                  "text/plain=edit.desktop;\n"
                                                  "[Added Associations]\n"
                                                  "application/pdf=added.desktop;\n"
                                                  "[Removed Associations]\n"
                                                  "application/pdf=gone.desktop\n"
                                                  "[Other]\n"
                                                  "application/pdf=other.desktop\n"
                                                  "no equals sign here\n");
    EXPECT_EQ(list.defaults.value("application/pdf"),
              (QStringList{"first.desktop", "second.desktop"}));
    EXPECT_EQ(list.defaults.value("text/plain"), QStringList{"edit.desktop"});
    EXPECT_EQ(list.added.value("application/pdf"), QStringList{"added.desktop"});
    EXPECT_EQ(list.removed.value("application/pdf"), QStringList{"gone.desktop"});
}

TEST(DesktopEntryParse, ReadsTheEntryWithItsLocalisedName)
{
    const QString text = "[Desktop Entry]\n"
                         "Type=Application\n"
                         "Name=Viewer\n"
                         "Name[de]=Betrachter\n"
                         "Name[de_AT]=Anzeiger\n"
                         "Icon=viewer-icon\n"
                         "Exec=\"/opt/a\\\\\\\\b\" --x\\s%f\n"
                         "MimeType=Application/PDF;text/plain;\n"
                         "Hidden=true\n"
                         "[Desktop Action New]\n"
                         "Exec=other\n";
    const auto entry = DesktopEntry::Parse(text, "/apps/v.desktop", "de_DE.UTF-8");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Betrachter");
    EXPECT_EQ(entry->icon, "viewer-icon");
    EXPECT_EQ(entry->exec, R"("/opt/a\\b" --x %f)");
    EXPECT_EQ(SplitExec(entry->exec), (QStringList{R"(/opt/a\b)", "--x", "%f"}));
    EXPECT_EQ(entry->mimeTypes, (QStringList{"application/pdf", "text/plain"}));
    EXPECT_TRUE(entry->hidden);
    EXPECT_EQ(DesktopEntry::Parse(text, "", "de_AT")->name, "Anzeiger");
    EXPECT_EQ(DesktopEntry::Parse(text, "", "C")->name, "Viewer");
    EXPECT_FALSE(DesktopEntry::Parse("[Other]\nExec=x\n", "", "C"));
}

} // namespace
