#include "data/uBodyFiles.h"
#include "data/uClasses.h"
#include "data/uLocData.h"
#include "data/uTableSchema.h"

#include <gtest/gtest.h>

using vardomel::EncodeDate;
using vardomel::EncodeDateTime;
using vardomel::ScopedClock;

namespace {

const vardomel::TDateTime kNow = EncodeDateTime(2024, 5, 17, 13, 45, 30);
const vardomel::TDateTime kToday = EncodeDate(2024, 5, 17);
const vardomel::TDateTime kTimeOfDay = kNow - kToday;

TEST(RecordInitialValues, FolderAndDocumentStampTheTimeOfDayOnly)
{
    ScopedClock clock(kNow);
    TFOLDER folder;
    TDOCUMENT document;
    EXPECT_DOUBLE_EQ(folder.FOLDWHENID, kTimeOfDay);
    EXPECT_DOUBLE_EQ(document.DOCWHENID, kTimeOfDay);
    EXPECT_LT(folder.FOLDWHENID, 1.0);
    EXPECT_EQ(folder.FOLDID, -1);
    EXPECT_EQ(folder.RightsCode, -1);
    EXPECT_TRUE(folder.FOLDNAME.isEmpty());
    EXPECT_EQ(document.BodySize, -1);
    EXPECT_EQ(document.ThumbSize, -1);
    EXPECT_TRUE(document.BodyExtension.isEmpty());
}

TEST(RecordInitialValues, DatedRecordsUseToday)
{
    ScopedClock clock(kNow);
    TSTAMPATTRS stamp;
    EXPECT_DOUBLE_EQ(stamp.STDUEDATE, kToday + 100);
    EXPECT_DOUBLE_EQ(stamp.STACTDATE, kToday + 200);
    EXPECT_DOUBLE_EQ(stamp.STSETWHEN, kToday);

    TATTRIBUTES attribute;
    EXPECT_DOUBLE_EQ(attribute.ATRFLOAT, -1.0);
    EXPECT_DOUBLE_EQ(attribute.ATRDATE, kToday);
    EXPECT_DOUBLE_EQ(attribute.ATRWHENID, kToday);

    EXPECT_DOUBLE_EQ(TEMPLOYEE().EMPCHANGEDATE, kToday);
    EXPECT_DOUBLE_EQ(TDEPTMENT().DEPTWHEN, kToday);
    EXPECT_DOUBLE_EQ(TOWNERS().WRWHENID, kToday);
    EXPECT_DOUBLE_EQ(TOWNERSHIPS().WSWHENID, kToday);
    EXPECT_DOUBLE_EQ(TTEAMS().TMWHEN, kToday);
}

TEST(RecordInitialValues, InitResetsAUsedRecord)
{
    ScopedClock clock(kNow);
    TARCHPARAMETERS parameter;
    parameter.PARAID = 7;
    parameter.PARANAME = "Kind";
    parameter.InitArchParameter();
    EXPECT_EQ(parameter.PARAID, -1);
    EXPECT_EQ(parameter.PARAICON, -1);
    EXPECT_TRUE(parameter.PARANAME.isEmpty());

    TSHOWTYPE showType;
    showType.SHEXTENT = ".DOC";
    showType.SHCLIENTID = 2;
    showType.InitShowType();
    EXPECT_EQ(showType.SHCLIENTID, -1);
    EXPECT_TRUE(showType.SHEXTENT.isEmpty());
}

TEST(FixedText, KeepsTheFirstCharactersUpToTheCapacity)
{
    TFOLDER folder;
    folder.FOLDCODE = QString(40, QLatin1Char('c'));
    EXPECT_EQ(folder.FOLDCODE.str(), QString(30, QLatin1Char('c')));

    TDOCUMENT document;
    document.DOCNAMELOCAL = QString(252, QLatin1Char('n')) + QStringLiteral("tail");
    EXPECT_EQ(document.DOCNAMELOCAL.size(), 252);

    TEMPLOYEE employee;
    employee.EMPOSITION = QStringLiteral("Главный бухгалтер отдела"); // 24 characters
    EXPECT_EQ(employee.EMPOSITION.str(), QStringLiteral("Главный бухгалтер от"));

    employee.EMPSHRTNAME = QStringLiteral("exactly");
    EXPECT_EQ(employee.EMPSHRTNAME.str(), QStringLiteral("exactly"));
}

TEST(FixedText, NeverSplitsASurrogatePair)
{
    FixedText<3> text = QStringLiteral("ab\U0001F600");
    EXPECT_EQ(text.str(), QStringLiteral("ab"));
}

TEST(RecordCopy, CopiesComputedMembersToo)
{
    TDOCUMENT source;
    source.DOCID = 1201;
    source.DOCNAMELOCAL = "Contract";
    source.BodySize = 5000000000LL;
    source.BodyExtension = ".PDF";
    source.ThumbSize = 12;
    source.ThumbExtension = ".JPG";
    source.OwnerHere = 31;
    source.GoverningOwner = 32;
    source.RightsCode = 217;

    TDOCUMENT target;
    target.CopyDocument(source);
    EXPECT_EQ(target.DOCID, 1201);
    EXPECT_EQ(target.DOCNAMELOCAL.str(), QStringLiteral("Contract"));
    EXPECT_EQ(target.BodySize, 5000000000LL);
    EXPECT_EQ(target.BodyExtension.str(), QStringLiteral(".PDF"));
    EXPECT_EQ(target.ThumbSize, 12);
    EXPECT_EQ(target.ThumbExtension.str(), QStringLiteral(".JPG"));
    EXPECT_EQ(target.OwnerHere, 31);
    EXPECT_EQ(target.GoverningOwner, 32);
    EXPECT_EQ(target.RightsCode, 217);
}

TEST(RecordCopy, FolderCopyFromNothingInitialises)
{
    ScopedClock clock(kNow);
    TFOLDER source;
    source.FOLDID = 44;
    source.OwnerHere = 5;
    source.RightsCode = 231;
    TFOLDER target;
    target.CopyFolder(source);
    EXPECT_EQ(target.FOLDID, 44);
    EXPECT_EQ(target.OwnerHere, 5);
    EXPECT_EQ(target.RightsCode, 231);

    target.CopyFolder(nullptr);
    EXPECT_EQ(target.FOLDID, -1);
    EXPECT_EQ(target.OwnerHere, -1);
    EXPECT_DOUBLE_EQ(target.FOLDWHENID, kTimeOfDay);
}

TEST(RecordCopy, EveryTableRecordCopiesItsColumns)
{
    TSTAMPATTRS stamp;
    stamp.STACTORID = 9;
    stamp.STDUEDATE = 123.5;
    TSTAMPATTRS stampCopy;
    stampCopy.CopyStamp(stamp);
    EXPECT_EQ(stampCopy.STACTORID, 9);
    EXPECT_DOUBLE_EQ(stampCopy.STDUEDATE, 123.5);

    TEMPLOYEE employee;
    employee.EMPPASSWORD = "secret";
    TEMPLOYEE employeeCopy;
    employeeCopy.CopyEmployee(employee);
    EXPECT_EQ(employeeCopy.EMPPASSWORD.str(), QStringLiteral("secret"));

    TOWNERS owner;
    owner.WRGDA = 3;
    TOWNERS ownerCopy;
    ownerCopy.CopyOwner(owner);
    EXPECT_EQ(ownerCopy.WRGDA, 3);
}

TEST(NLang, OwnsAnEmptyDictionary)
{
    TNLang language(QStringLiteral("German"));
    EXPECT_EQ(language.Name, QStringLiteral("German"));
    EXPECT_TRUE(language.Dictionary.isEmpty());
}

// The columns that a new archive is written with are as wide as the record members.
TEST(TableSchema, TextWidthsAreTheRecordCapacities)
{
    struct Case
    {
        const char* table;
        const char* column;
        int capacity;
    };
    const Case cases[] = {
        {"FOLDERS", "FOLDCODE", decltype(TFOLDER::FOLDCODE)::capacity},
        {"FOLDERS", "FOLDPAR4", decltype(TFOLDER::FOLDPAR4)::capacity},
        {"TEMPLATES", "TEMPLNAME", decltype(TFOLDER::FOLDNAME)::capacity},
        {"DOCUMENTS", "DOCNAMELOCAL", decltype(TDOCUMENT::DOCNAMELOCAL)::capacity},
        {"TEMPLDOCS", "TMDCCODE", decltype(TDOCUMENT::DOCCODELOCAL)::capacity},
        {"ATTRIBUTES", "ATRSTRING", decltype(TATTRIBUTES::ATRSTRING)::capacity},
        {"EMPLOYEES", "EMPOSITION", decltype(TEMPLOYEE::EMPOSITION)::capacity},
        {"EMPLOYEES", "EMPSHRTNAME", decltype(TEMPLOYEE::EMPSHRTNAME)::capacity},
        {"DEPTMENTS", "DEPTNAME", decltype(TDEPTMENT::DEPTNAME)::capacity},
        {"OWNERS", "WRNAME", decltype(TOWNERS::WRNAME)::capacity},
        {"SHOWTYPES", "SHMACHINE", decltype(TSHOWTYPE::SHMACHINE)::capacity},
        {"ARCHPARAMETERS", "PARACOMMENT", decltype(TARCHPARAMETERS::PARACOMMENT)::capacity},
        {"TEXTDOCS", "TEXTEXTENT", decltype(TDOCUMENT::BodyExtension)::capacity},
        {"TXTHUMBS", "THMBEXTENT", decltype(TDOCUMENT::ThumbExtension)::capacity},
        {"TEMPLBODIES", "TMBDEXTENT", decltype(TDOCUMENT::BodyExtension)::capacity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const auto fields = TableSchema::FieldDefs(QString::fromLatin1(c.table));
        const auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& field) {
            return field.name == QLatin1String(c.column);
        });
        ASSERT_NE(it, fields.end());
        EXPECT_EQ(it->type, vardomel::FieldType::Text);
        EXPECT_EQ(it->width, c.capacity);
    }
}

TEST(TableSchema, EveryTableHasColumnsAndIntegerIndexes)
{
    const QStringList names = TableSchema::TableNames();
    ASSERT_EQ(names.size(), 16);
    EXPECT_EQ(names.first(), QStringLiteral("ARCHPARAMETERS"));
    EXPECT_EQ(names.last(), QStringLiteral("TEMPLATES"));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const auto fields = TableSchema::FieldDefs(name);
        ASSERT_FALSE(fields.isEmpty());
        EXPECT_EQ(fields.first().type, vardomel::FieldType::Integer); // the id comes first
        for (const QString& column : TableSchema::IndexedColumns(name)) {
            const auto it = std::find_if(fields.begin(), fields.end(),
                                         [&](const auto& field) { return field.name == column; });
            ASSERT_NE(it, fields.end()) << column.toStdString();
            EXPECT_EQ(it->type, vardomel::FieldType::Integer);
        }
    }
    EXPECT_TRUE(TableSchema::FieldDefs(QStringLiteral("NOSUCHTABLE")).isEmpty());
}

TEST(TableSchema, FloatAndDateColumnsHaveTheirTypes)
{
    const auto attributes = TableSchema::FieldDefs(QStringLiteral("ATTRIBUTES"));
    EXPECT_EQ(attributes[8].name, QStringLiteral("ATRFLOAT"));
    EXPECT_EQ(attributes[8].type, vardomel::FieldType::Float);
    EXPECT_EQ(attributes[10].type, vardomel::FieldType::DateTime);
    const auto bodies = TableSchema::FieldDefs(QStringLiteral("TEMPLBODIES"));
    ASSERT_EQ(bodies.size(), 4);
    EXPECT_EQ(bodies[3].name, QStringLiteral("TMDCID"));
}

TEST(LocData, DataFileListStartsWithTheTableFolder)
{
    const struct
    {
        QString programFolder;
        QString tableFolder;
    } cases[] = {
        {QStringLiteral("/opt/vardomel"), QStringLiteral("/opt/vardomel/DBfiles/")},
        {QStringLiteral("/opt/vardomel/"), QStringLiteral("/opt/vardomel/DBfiles/")},
        {QStringLiteral("/"), QStringLiteral("/DBfiles/")},
    };
    for (const auto& c : cases) {
        TfrmLocData locData(c.programFolder);
        locData.FormCreate();
        ASSERT_EQ(locData.DataFileList.size(), 17);
        EXPECT_EQ(locData.DataFileList[0], c.tableFolder);
    }
    TfrmLocData locData(QStringLiteral("/a"));
    locData.FormCreate();
    EXPECT_EQ(locData.DataFileList[1], QStringLiteral("ARCHPARAMETERS.xml"));
    EXPECT_EQ(locData.DataFileList[12], QStringLiteral("TEXTDOCS.xml"));
    EXPECT_EQ(locData.DataFileList[16], QStringLiteral("TEMPLATES.xml"));
}

TEST(LocData, ClientIdentity)
{
    TfrmLocData locData(QStringLiteral("/a"));
    locData.FormCreate();
    EXPECT_EQ(locData.LastConnectionSection, QStringLiteral("LocalFilesClient"));
    EXPECT_EQ(locData.BuildNumber, 5);
    EXPECT_EQ(locData.ProductCaption, QStringLiteral("Vardomel @ Orvelle"));
    EXPECT_EQ(locData.DomainManagerCaption, QStringLiteral("Vardomel - Domain manager @ Orvelle"));
    EXPECT_EQ(locData.VersionMajor, 17);
    EXPECT_EQ(locData.VersionMinor, 303);
    EXPECT_EQ(locData.ReleasePrefix, QStringLiteral("RELC"));
    EXPECT_EQ(locData.ReleaseTag, QStringLiteral("RELC.303"));
}

TEST(LocData, ReleaseTagIsCutToTwelveCharacters)
{
    ProductIdentity identity = ProductIdentity::Client();
    identity.releasePrefix = QStringLiteral("RELEASE");
    identity.versionMinor = 1234567;
    TfrmLocData locData(QStringLiteral("/a"), identity);
    locData.FormCreate();
    EXPECT_EQ(locData.ReleaseTag, QStringLiteral("RELEASE.1234"));
}

TEST(LocData, AnotherProgramCanSetItsOwnIdentity)
{
    class AdminLocData : public TfrmLocData
    {
    public:
        using TfrmLocData::TfrmLocData;
        void SetProductIdentity() override
        {
            TfrmLocData::SetProductIdentity();
            LastConnectionSection = QStringLiteral("LocalFilesAdmin");
        }
    };
    AdminLocData locData(QStringLiteral("/a"));
    locData.FormCreate();
    EXPECT_EQ(locData.LastConnectionSection, QStringLiteral("LocalFilesAdmin"));
    EXPECT_EQ(locData.ReleaseTag, QStringLiteral("RELC.303"));
}

TEST(BodyFiles, NamesArePrefixIdAndExtension)
{
    const QString blobs = BodyFiles::BlobFolder(QStringLiteral("/a/DBfiles/"));
    EXPECT_EQ(blobs, QStringLiteral("/a/DBfiles/BLOBs/"));
    EXPECT_EQ(BodyFiles::DocumentBodyFile(blobs, 1201), blobs + "DNT1201.blb");
    EXPECT_EQ(BodyFiles::ThumbnailFile(blobs, 1201), blobs + "THB1201.blb");
    EXPECT_EQ(BodyFiles::TemplateBodyFile(blobs, 7), blobs + "SHL7.blb");
    EXPECT_EQ(BodyFiles::PlainBlobFile(blobs, 150), blobs + "STN150.blb");
    EXPECT_EQ(BodyFiles::BufferFile(blobs), blobs + "Buffr.blb");
}

} // namespace
