#include "inifixture.h"

using vardomel::IniFile;

namespace {

const QByteArray kSettings = "; written by hand\r\n"
                             "orphan=before any section\r\n"
                             "[LocalFilesClient]\r\n"
                             "  DB  =  Main archive  \r\n"
                             "username=ADMIN\r\n"
                             "not a key line\r\n"
                             "=no name\r\n"
                             "formula=a=b + c\r\n"
                             "empty=\r\n"
                             "\r\n"
                             "[NLS]\r\n"
                             "NlsID=3\r\n"
                             "[Раздел]\r\n"
                             "Ключ=значение\r\n";

class IniFileRead : public IniFileTest
{
protected:
    void SetUp() override { WriteBytes(kSettings); }
};

TEST_F(IniFileRead, ComparesNamesWithoutRegardToCase)
{
    const IniFile ini(Path());
    EXPECT_EQ(ini.ReadString("localfilesclient", "USERNAME"), "ADMIN");
    EXPECT_EQ(ini.ReadString("LOCALFILESCLIENT", "db"), "Main archive");
    EXPECT_EQ(ini.ReadString(QStringLiteral("РАЗДЕЛ"), QStringLiteral("ключ")),
              QStringLiteral("значение"));
    EXPECT_TRUE(ini.SectionExists("nls"));
    EXPECT_TRUE(ini.ValueExists("Nls", "nlsid"));
}

TEST_F(IniFileRead, TakesEverythingAfterTheFirstEqualsSignTrimmed)
{
    const IniFile ini(Path());
    EXPECT_EQ(ini.ReadString("LocalFilesClient", "DB"), "Main archive");
    EXPECT_EQ(ini.ReadString("LocalFilesClient", "formula"), "a=b + c");
    EXPECT_EQ(ini.ReadString("LocalFilesClient", " DB "), "Main archive");
}

TEST_F(IniFileRead, GivesTheDefaultOnlyForAMissingKey)
{
    const IniFile ini(Path());
    EXPECT_EQ(ini.ReadString("LocalFilesClient", "userpas", "fallback"), "fallback");
    EXPECT_EQ(ini.ReadString("Missing", "DB", "fallback"), "fallback");
    EXPECT_EQ(ini.ReadString("LocalFilesClient", "empty", "fallback"), "");
    EXPECT_TRUE(ini.ValueExists("LocalFilesClient", "empty"));
    EXPECT_FALSE(ini.ValueExists("LocalFilesClient", "userpas"));
    EXPECT_FALSE(ini.SectionExists("Missing"));
}

TEST_F(IniFileRead, IgnoresCommentsLinesWithoutKeyAndKeysBeforeAnySection)
{
    const IniFile ini(Path());
    EXPECT_EQ(ini.ReadSection("LocalFilesClient"),
              QStringList({"DB", "username", "formula", "empty"}));
    EXPECT_FALSE(ini.ValueExists("", "orphan"));
}

TEST_F(IniFileRead, ListsSectionsAndKeysInFileOrder)
{
    const IniFile ini(Path());
    EXPECT_EQ(ini.ReadSections(),
              QStringList({"LocalFilesClient", "NLS", QStringLiteral("Раздел")}));
    EXPECT_EQ(ini.ReadSectionValues("localfilesclient"),
              QStringList({"DB=Main archive", "username=ADMIN", "formula=a=b + c", "empty="}));
    EXPECT_TRUE(ini.ReadSection("Missing").isEmpty());
}

TEST_F(IniFileTest, AMissingFileReadsAsEmpty)
{
    const IniFile ini(Path());
    EXPECT_EQ(ini.ReadString("LocalFilesClient", "DB", "none"), "none");
    EXPECT_EQ(ini.ReadInteger("NLS", "NlsID", 0), 0);
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_FALSE(QFile::exists(Path()));
}

TEST_F(IniFileTest, TheFirstOfDuplicateKeysAndSectionsWins)
{
    WriteBytes("[A]\nk=first\nK=second\n[B]\nx=1\n[a]\nk=third\nlate=yes\n");
    const IniFile ini(Path());
    EXPECT_EQ(ini.ReadString("A", "k"), "first");
    EXPECT_EQ(ini.ReadString("A", "late"), "yes");
    EXPECT_EQ(ini.ReadSection("A"), QStringList({"k", "late"}));
    EXPECT_EQ(ini.ReadSections(), QStringList({"A", "B"}));
}

TEST_F(IniFileTest, SectionNamesAreTrimmedAndRunToTheLastBracket)
{
    WriteBytes("[  Report [v2].doc  ]\nISTHUMB=-1\n");
    const IniFile ini(Path());
    EXPECT_EQ(ini.ReadSections(), QStringList({"Report [v2].doc"}));
    EXPECT_EQ(ini.ReadInteger("report [V2].DOC", "ISTHUMB", 0), -1);
}

TEST_F(IniFileTest, SeesChangesMadeToTheFileByOthers)
{
    WriteBytes("[NLS]\nNlsID=1\n");
    const IniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("NLS", "NlsID", 0), 1);
    WriteBytes("[NLS]\nNlsID=2\n");
    EXPECT_EQ(ini.ReadInteger("NLS", "NlsID", 0), 2);
}

struct IntegerCase
{
    const char* text;
    int expected;
};

class IniReadInteger : public IniFileTest, public ::testing::WithParamInterface<IntegerCase>
{
};

TEST_P(IniReadInteger, ReadsDecimalAndHexOrFallsBackToTheDefault)
{
    WriteBytes(QByteArray("[S]\nk=") + GetParam().text + "\n");
    const IniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("S", "k", 999), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Values, IniReadInteger,
    ::testing::Values(IntegerCase{"42", 42}, IntegerCase{"  -7  ", -7}, IntegerCase{"+5", 5},
                      IntegerCase{"0", 0}, IntegerCase{"0x1F", 31}, IntegerCase{"0X1f", 31},
                      IntegerCase{"$10", 16}, IntegerCase{"0xFFFFFFFF", -1},
                      IntegerCase{"2147483647", 2147483647},
                      IntegerCase{"-2147483648", -2147483647 - 1}, IntegerCase{"2147483648", 999},
                      IntegerCase{"0x100000000", 999}, IntegerCase{"12abc", 999},
                      IntegerCase{"abc", 999}, IntegerCase{"", 999}, IntegerCase{"0x", 999},
                      IntegerCase{"1.5", 999}, IntegerCase{"1 2", 999}, IntegerCase{"--1", 999}));

TEST_F(IniFileTest, ReadBoolTakesAnyNonZeroIntegerAsTrue)
{
    WriteBytes("[S]\none=1\nzero=0\nfive=5\nword=true\n");
    const IniFile ini(Path());
    EXPECT_TRUE(ini.ReadBool("S", "one", false));
    EXPECT_FALSE(ini.ReadBool("S", "zero", true));
    EXPECT_TRUE(ini.ReadBool("S", "five", false));
    EXPECT_FALSE(ini.ReadBool("S", "word", false));
    EXPECT_TRUE(ini.ReadBool("S", "word", true));
    EXPECT_TRUE(ini.ReadBool("S", "missing", true));
}

TEST_F(IniFileTest, ReadsAWindows1251File)
{
    WriteBytes("[$Folder$]\r\nFOLDNAME=\xC4\xEE\xE3\xEE\xE2\xEE\xF0\xFB\r\n");
    const IniFile ini(Path());
    EXPECT_EQ(ini.ReadString("$Folder$", "FOLDNAME"), QStringLiteral("Договоры"));
}

// A mark after the start of the file belongs to the line, as it does for the platform's
// reader: the key below is "\uFEFFkey", not "key", and the section line is no section.
TEST_F(IniFileTest, AByteOrderMarkInsideTheFileIsPartOfItsLine)
{
    WriteBytes("\xEF\xBB\xBF[A]\r\nfirst=1\r\n\xEF\xBB\xBFkey=2\r\n\xEF\xBB\xBF[B]\r\nother=3\r\n");
    const IniFile ini(Path());
    EXPECT_EQ(ini.ReadString("A", "first"), "1");
    EXPECT_EQ(ini.ReadString("A", "key", "absent"), "absent");
    EXPECT_EQ(ini.ReadString("A", QStringLiteral("\uFEFFkey")), "2");
    EXPECT_FALSE(ini.SectionExists("B"));
}

} // namespace
