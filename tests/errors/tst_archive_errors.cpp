#include "data/uArchiveErrors.h"

#include "platform/core/messageseam.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <climits>
#include <utility>
#include <vector>

namespace {

// Every code with its text, as users know them, typed in independently of the program's
// table: "| code | "text" |".
const char* const kReferenceRows = R"rows(
| 27001 | "Other DB error" |
| 27002 | "Not enough athority" |
| 27003 | "There are dependent objects" |
| 27004 | "Missing record" |
| 27005 | "Thereis no master record" |
| 27006 | "Name duplication" |
| 27007 | "BLOB reding error: BLOB_TOBUFFER" |
| 27008 | "User has no BLOB " |
| 27009 | "Lbrary folder can not have documents" |
| 27010 | "Quantity of libraries is too much" |
| 27011 | "Name is not unique" |
| 27012 | "User creation error" |
| 27013 | "System user can not be changed" |
| 27014 | "User has no rights to work with archive" |
| 27015 | "User removing error" |
| 27016 | "Quantity of parameters is too much" |
| 27017 | "System object can not be changed." |
| 27018 | "System object can not be deleted." |
| 27019 | "Manager can not be relocated" |
| 27020 | "Manager can not be dismissed" |
| 27021 | "User can manage not more then 1 department" |
| 27022 | "Group(cabinet/drawer) Manager can not be dismissed." |
| 27023 | "BLOB writing error in BUFFER_TOBLOB" |
| 27024 | "Archive is empty" |
| 27025 | "Archive integrity problem" |
| 27026 | "Resource duplication: NEW_SHOWTYPE" |
| 27027 | "Resource duplication: NEW_SHOWTYPE" |
| 27029 | "BLOB reading error in Paste_DOCMNT" |
| 27030 | "Thumb reading error in Paste_DOCMNT" |
| 27031 | "Record duplication" |
| 27032 | "Folder contain project items, and can not be deleted" |
| 27034 | "This user already has active DB connetion." |
| 27035 | "This Client already has active DB connetion." |
| 27036 | "There exists child user group" |
| 27037 | "Server error: UPD_STAMP" |
| 27038 | "Duplicated USERNAME: function NEW_DOMAIN" |
| 27039 | "Total quantity of domane exceeded 99: function NEW_DOMAIN" |
| 27040 | "Unable to create Domain/Manager: function NEW_DOMAIN" |
| 27041 | "Unable to create BLOB buffer: function NEW_DOMAIN" |
| 27044 | "There are registered users: function CSC_USERSINDEPT" |
| 27045 | "Wrong parameter(s)" |
| 27046 | "The destination folder is a subfolder of the source." |
| 27101 | "DB is buisy" |
| 27102 | "Select file" |
| 27103 | "Dpen file for reading error" |
| 27104 | "Open BLOB for update error" |
| 27105 | "Uploading BLOB error" |
| 27106 | "Dpen file for writting error" |
| 27107 | "Open BLOB for reading error" |
| 27108 | "BLOB downloading error" |
| 27109 | "Reading/creating HD folder error" |
| 27110 | "Client error: NEW/INS/UPD/DEL_FOLDERs" |
| 27111 | "Client error: CREATE_USER" |
| 27112 | "Client error: NEW/INS/UPD_ARCHPARAMETERS" |
| 27113 | "Client error: NEW/INS/UPD/STEP_STAMPATTRS" |
| 27114 | "Client error: NEW/INS/UPD/STEP_ATTRIBUTES" |
| 27117 | "Client error: CHNG_OWNER" |
| 27118 | "Client error: NEW/INS/UPD/DEL_DEPARTMENT" |
| 27119 | "Client error: NEW/INS/UPD/DEL_EMPLOYEE" |
| 27120 | "Client error: NEW/INS/UPD/DEL_DOCMNT" |
| 27121 | "Client error: GET_FOLDERS" |
| 27122 | "Client error: GET_ATTRS" |
| 27123 | "Client error: GET_STAMPS" |
| 27124 | "Client error: GET_DOCUMS" |
| 27125 | "Client error: GET_SESSIONS" |
| 27126 | "Client error: BLOB_TOBUFFER" |
| 27127 | "Client error: BUFFER_TOBLOB" |
| 27128 | "Client error: NEW/INS/UPD_SHOWTYPE" |
| 27129 | "Client error: NEW/INS/UPD_OWNER" |
| 27130 | "Client error: GET_TEAMS" |
| 27131 | "Client error: GET_TEMPLATES" |
| 27132 | "Client error: GET_TEMPLDOCS" |
| 27133 | "Client error: Paste_TEMPLATE" |
| 27134 | "Client error: RELOC/COPY_ATTRIBUTES" |
| 27135 | "Client error: DEL/NEW/INS/UPD_OWNERSHIPS" |
| 27136 | "Client error: GETDEPTMENTS" |
| 27137 | "Client error: GETEMPLOYEES" |
| 27138 | "Client error: GET_PROJECTS" |
| 27139 | "Client error: DEL/NEW/INS/UPD_PROJECT" |
| 27140 | "Client error: OrSession.LogOn" |
| 27141 | "Client error: OrSession.LogOn(except)" |
| 27142 | "Client error: CLNT_LOGIN" |
| 27143 | "Client error: UPD_STAMP" |
| 27145 | "Client error: function NEW_DOMAIN" |
| 27146 | "Not connected" |
)rows";

struct ReferenceError
{
    int code;
    QString text;
};

std::vector<ReferenceError> ReferenceErrors()
{
    static const QRegularExpression row(QStringLiteral(R"re(^\| (\d{5}) \| "(.*)" \|$)re"));
    std::vector<ReferenceError> errors;
    for (const QString& line : QString::fromUtf8(kReferenceRows).split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch match = row.match(line);
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        if (match.hasMatch())
            errors.push_back({match.captured(1).toInt(), match.captured(2)});
    }
    return errors;
}

QString Fallback(const char* codeText)
{
    return QStringLiteral("Error in ARCH_ERRORSTR #: ") + QString::fromLatin1(codeText);
}

TEST(ArchiveErrorTable, LinesHoldEveryCodeAndTextExactlyInOrder)
{
    const std::vector<ReferenceError> reference = ReferenceErrors();
    ASSERT_EQ(reference.size(), 85u);
    const QStringList lines = ArchiveErrorTextLines();
    ASSERT_EQ(lines.size(), qsizetype(reference.size()));
    for (size_t i = 0; i < reference.size(); ++i) {
        const QString expected =
            QString::number(reference[i].code) + QLatin1Char('=') + reference[i].text;
        EXPECT_EQ(lines[qsizetype(i)].toStdString(), expected.toStdString()) << "line " << i;
    }
}

TEST(ArchiveErrorTable, EveryNegatedCodeShowsItsStoredText)
{
    const QStringList lines = ArchiveErrorTextLines();
    for (const ReferenceError& error : ReferenceErrors())
        EXPECT_EQ(ArchiveErrorText(lines, -error.code).toStdString(), error.text.toStdString())
            << error.code;
}

TEST(ArchiveErrorTable, MisspellingsAndTrailingBlanksAreKept)
{
    const QStringList lines = ArchiveErrorTextLines();
    EXPECT_EQ(ArchiveErrorText(lines, -27002), QStringLiteral("Not enough athority"));
    EXPECT_EQ(ArchiveErrorText(lines, -27008), QStringLiteral("User has no BLOB "));
    EXPECT_EQ(ArchiveErrorText(lines, -27103), QStringLiteral("Dpen file for reading error"));
}

TEST(ArchiveErrorTable, EntriesMatchLines)
{
    const QStringList lines = ArchiveErrorTextLines();
    const auto entries = ArchiveErrorEntries();
    ASSERT_EQ(qsizetype(entries.size()), lines.size());
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_TRUE(lines[qsizetype(i)].startsWith(QString::number(entries[i].code) + '='));
}

TEST(ArchiveErrorText, CodesWithoutTextFallBackWithTheirSign)
{
    const QStringList lines = ArchiveErrorTextLines();
    const std::pair<int, const char*> cases[] = {
        {-27042, "-27042"},       // in use, no text
        {-27043, "-27043"},       // in use, no text
        {-27115, "-27115"},       // in use, no text
        {-27116, "-27116"},       // in use, no text
        {-27028, "-27028"},       // gap in the numbering
        {-99999, "-99999"},       // unknown
        {-1, "-1"},               // unknown
        {27004, "27004"},         // the unnegated result of a move
        {27146, "27146"},         // positive even for the one special code
        {0, "0"},                 // success passed by mistake
        {INT_MAX, "2147483647"},  // largest positive
        {INT_MIN, "-2147483648"}, // its negation does not fit an int
    };
    for (const auto& [code, shown] : cases)
        EXPECT_EQ(ArchiveErrorText(lines, code).toStdString(), Fallback(shown).toStdString())
            << code;
}

TEST(ArchiveErrorText, NotConnectedNeedsNoLine)
{
    EXPECT_EQ(ArchiveErrorText({}, -27146), QStringLiteral("Not connected"));
    EXPECT_EQ(ArchiveErrorText({QStringLiteral("27146=Other")}, -27146),
              QStringLiteral("Not connected"));
}

TEST(ArchiveErrorText, LookupMatchesTheWholeKeyOnTheFirstMatchingLine)
{
    const QStringList lines = {
        QStringLiteral("no separator here"),
        QStringLiteral("270041=longer key"),
        QStringLiteral(" 27004=blank before key"),
        QStringLiteral("2700=shorter key"),
        QStringLiteral("27042="),
        QStringLiteral("27004=a=b"),
        QStringLiteral("27004=second line"),
        QStringLiteral("27042=later text"),
    };
    EXPECT_EQ(ArchiveErrorText(lines, -27004), QStringLiteral("a=b"));
    // The first line with the key decides, even when its text is empty.
    EXPECT_EQ(ArchiveErrorText(lines, -27042), Fallback("-27042"));
    EXPECT_EQ(ArchiveErrorText(lines, -2700), QStringLiteral("shorter key"));
    EXPECT_EQ(ArchiveErrorText(lines, -270), Fallback("-270"));
    EXPECT_EQ(ArchiveErrorText({}, -27004), Fallback("-27004"));
}

struct ShownBox
{
    QString text;
    int dialogType = -1;
    int buttons = -1;
};

class ShowArchiveErrorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vardomel::MessageBoxSeam::Install([this](const QString& text, int type, int buttons) {
            shown.push_back({text, type, buttons});
            return answer;
        });
    }
    void TearDown() override { vardomel::MessageBoxSeam::Install({}); }

    std::vector<ShownBox> shown;
    int answer = vardomel::MessageBoxSeam::AnswerAbort;
};

TEST_F(ShowArchiveErrorTest, ShowsTheTextAsAnErrorWithAbortOnly)
{
    const QStringList lines = ArchiveErrorTextLines();
    const std::pair<int, QString> cases[] = {
        {-27004, QStringLiteral("Missing record")},
        {-27146, QStringLiteral("Not connected")},
        {-27042, Fallback("-27042")},
        {27004, Fallback("27004")},
        {0, Fallback("0")},
    };
    for (const auto& [code, text] : cases) {
        shown.clear();
        EXPECT_EQ(ShowArchiveError(lines, code), vardomel::MessageBoxSeam::AnswerAbort);
        ASSERT_EQ(shown.size(), 1u) << code;
        EXPECT_EQ(shown[0].text.toStdString(), text.toStdString());
        EXPECT_EQ(shown[0].dialogType, 1);
        EXPECT_EQ(shown[0].buttons, 16);
    }
}

TEST_F(ShowArchiveErrorTest, ReturnsWhatTheBoxAnswered)
{
    answer = vardomel::MessageBoxSeam::AnswerOk;
    EXPECT_EQ(ShowArchiveError(ArchiveErrorTextLines(), -27001), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Other DB error"));
}

TEST(ShowArchiveErrorWithoutBox, ClosingTheBoxAnswersAbort)
{
    vardomel::MessageBoxSeam::Install({});
    EXPECT_EQ(ShowArchiveError(ArchiveErrorTextLines(), -27004),
              vardomel::MessageBoxSeam::AnswerAbort);
}

} // namespace
