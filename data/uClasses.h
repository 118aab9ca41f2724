#pragma once

#include "data/uRecordList.h"
#include "platform/core/datetime.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

// Text with a fixed capacity in characters: a longer value keeps its first characters.
template <int Capacity> class FixedText
{
public:
    static constexpr int capacity = Capacity;

    FixedText() = default;
    FixedText(const QString& value) : value_(Cut(value)) {}
    FixedText(const char* value) : value_(Cut(QString::fromUtf8(value))) {}
    FixedText& operator=(const QString& value)
    {
        value_ = Cut(value);
        return *this;
    }
    // A value that fits is taken over as it is: no reference to count up and down again.
    FixedText& operator=(QString&& value)
    {
        if (value.size() <= Capacity)
            value_ = std::move(value);
        else
            value_ = Cut(value);
        return *this;
    }
    FixedText& operator=(const char* value) { return *this = QString::fromUtf8(value); }

    const QString& str() const { return value_; }
    operator const QString&() const { return value_; }
    bool isEmpty() const { return value_.isEmpty(); }
    int size() const { return int(value_.size()); }

    friend bool operator==(const FixedText& a, const FixedText& b) { return a.value_ == b.value_; }
    friend bool operator==(const FixedText& a, const QString& b) { return a.value_ == b; }

private:
    // Never leaves half of a surrogate pair at the end.
    static QString Cut(const QString& value)
    {
        if (value.size() <= Capacity)
            return value;
        qsizetype length = Capacity;
        if (length > 0 && value.at(length - 1).isHighSurrogate())
            --length;
        return value.left(length);
    }

    QString value_;
};

// Every walk up a parent chain (folders, departments) looks at no more than this many
// records, so a chain with a cycle or an absurd depth ends.
inline constexpr int kMaxChainLength = 100;

// ---- row records: one class per table, the columns in column order ----

// Given to a record's constructor by a reader that sets every column from a table row: the
// record starts as an initialised one, except that its dates are counted from day 0 instead
// of being taken from the clock, since the row's own dates replace them at once.
struct DatesFromRow
{
};

// A FOLDERS row, and a TEMPLATES row (same layout, TEMPL... column names).
class TFOLDER
{
public:
    TFOLDER() { InitFolder(); }
    explicit TFOLDER(DatesFromRow) { InitFolderAt(0); }
    void InitFolder();
    // A missing source makes this an initialised record.
    void CopyFolder(const TFOLDER* source);
    void CopyFolder(const TFOLDER& source) { CopyFolder(&source); }

    int FOLDID;
    int FOLDMASTERID;
    int FOLDSUCSORID;
    int FOLDLIFESTTUS;
    FixedText<30> FOLDCODE;
    FixedText<80> FOLDNAME;
    FixedText<80> FOLDPAR3;
    FixedText<80> FOLDPAR4;
    int FOLDTWHOID;
    vardomel::TDateTime FOLDWHENID;
    int FOLDLOCORDER;
    int FOLDCATEGORY;
    // computed when the row is read
    int OwnerHere;
    int GoverningOwner;
    int RightsCode;

private:
    void InitFolderAt(vardomel::TDateTime now);
};

// A DOCUMENTS row, and a TEMPLDOCS row (same layout, TMDC... column names).
class TDOCUMENT
{
public:
    TDOCUMENT() { InitDocument(); }
    explicit TDOCUMENT(DatesFromRow) { InitDocumentAt(0); }
    void InitDocument();
    void CopyDocument(const TDOCUMENT& source);

    int DOCID;
    int DOCFOLDID;
    int DOCKINDID;
    int DOCEXTNID;
    FixedText<30> DOCCODELOCAL;
    FixedText<252> DOCNAMELOCAL;
    int DOCWHOID;
    vardomel::TDateTime DOCWHENID;
    int DOCLOCORDER;
    int DOCLIFESTUS;
    int DOCSUCSORID;
    // computed when the row is read; sizes are 64-bit so large bodies report truly
    qint64 BodySize;
    FixedText<10> BodyExtension;
    int OwnerHere;
    int GoverningOwner;
    qint64 ThumbSize;
    FixedText<10> ThumbExtension;
    int RightsCode;

private:
    void InitDocumentAt(vardomel::TDateTime now);
};

class TATTRIBUTES
{
public:
    TATTRIBUTES() { InitAttribute(); }
    explicit TATTRIBUTES(DatesFromRow) { InitAttributeOn(0); }
    void InitAttribute();
    void CopyAttribute(const TATTRIBUTES& source);

    int ATRID;
    int ATRMASTERID;
    int ATRMASTESSNS;
    int ATRGRPPAGE;
    int ATRPAGEORDR;
    int ATRKIND;
    FixedText<30> ATRPREFKS;
    int ATRINTG;
    double ATRFLOAT;
    FixedText<80> ATRSTRING;
    vardomel::TDateTime ATRDATE;
    FixedText<30> ATRSUFKS;
    int ATRWHOID;
    vardomel::TDateTime ATRWHENID;

private:
    void InitAttributeOn(vardomel::TDateTime today);
};

class TSTAMPATTRS
{
public:
    TSTAMPATTRS() { InitStamp(); }
    explicit TSTAMPATTRS(DatesFromRow) { InitStampOn(0); }
    void InitStamp();
    void CopyStamp(const TSTAMPATTRS& source);

    int STATTRID;
    int STMASTERID;
    int STMASTESSNS;
    int STGRPPAGE;
    int STPAGEORDR;
    int STLABELID;
    int STATRVALUEID;
    int STPOSITIONID;
    int STFUNCTID;
    int STACTORID;
    vardomel::TDateTime STDUEDATE;
    vardomel::TDateTime STACTDATE;
    int STSETBYID;
    vardomel::TDateTime STSETWHEN;

private:
    void InitStampOn(vardomel::TDateTime today);
};

class TEMPLOYEE
{
public:
    TEMPLOYEE() { InitEmployee(); }
    void InitEmployee();
    void CopyEmployee(const TEMPLOYEE& source);

    int EMPID;
    FixedText<32> EMPSHRTNAME;
    FixedText<30> EMPUSERNAME;
    FixedText<30> EMPPASSWORD;
    FixedText<64> EMPNAME;
    FixedText<64> EMPADDRESS;
    FixedText<32> EMPPHONE;
    FixedText<20> EMPOSITION;
    int EMPMGR;
    int EMPDEPTID;
    vardomel::TDateTime EMPCHANGEDATE;
    int EMPCHANGEWHO;
};

class TDEPTMENT
{
public:
    TDEPTMENT() { InitDeptment(); }
    void InitDeptment();
    void CopyDeptment(const TDEPTMENT& source);

    int DEPTID;
    int DEPTPARNTID;
    int DEPTMANGRID;
    FixedText<30> DEPTSHRT;
    FixedText<80> DEPTNAME;
    int DEPTWHOID;
    vardomel::TDateTime DEPTWHEN;
};

class TOWNERS
{
public:
    TOWNERS() { InitOwner(); }
    explicit TOWNERS(DatesFromRow) { InitOwnerOn(0); }
    void InitOwner();
    void CopyOwner(const TOWNERS& source);

    int WRID;
    int WRMASTER;
    int WREMPID;
    FixedText<30> WRNAME;
    int WRGFA;
    int WRLFA;
    int WRGDA;
    int WRLDA;
    int WRWHOID;
    vardomel::TDateTime WRWHENID;

private:
    void InitOwnerOn(vardomel::TDateTime today);
};

class TOWNERSHIPS
{
public:
    TOWNERSHIPS() { InitOwnership(); }
    explicit TOWNERSHIPS(DatesFromRow) { InitOwnershipOn(0); }
    void InitOwnership();
    void CopyOwnership(const TOWNERSHIPS& source);

    int WSMASTERID;
    int WSMASTESSNS;
    int WSWRID;
    int WSWHOID;
    vardomel::TDateTime WSWHENID;

private:
    void InitOwnershipOn(vardomel::TDateTime today);
};

class TTEAMS
{
public:
    TTEAMS() { InitTeam(); }
    explicit TTEAMS(DatesFromRow) { InitTeamOn(0); }
    void InitTeam();
    void CopyTeam(const TTEAMS& source);

    int TMID;
    int TMMASTERID;
    int TMMASTESSNS;
    int TMEMPID;
    int TMPFA;
    int TMPDA;
    int TMWHOID;
    vardomel::TDateTime TMWHEN;

private:
    void InitTeamOn(vardomel::TDateTime today);
};

class TSHOWTYPE
{
public:
    TSHOWTYPE() { InitShowType(); }
    void InitShowType();
    void CopyShowType(const TSHOWTYPE& source);

    int SHID;
    FixedText<64> SHMACHINE;
    int SHCLIENTID;
    FixedText<10> SHEXTENT;
    int SHKIND;
    FixedText<80> SHCOMMAND;
    FixedText<80> SHEDEDITOR;
};

class TARCHPARAMETERS
{
public:
    TARCHPARAMETERS() { InitArchParameter(); }
    void InitArchParameter();
    void CopyArchParameter(const TARCHPARAMETERS& source);

    int PARAID;
    int PARAGROUP;
    int PARAVALUE;
    FixedText<30> PARANAME;
    FixedText<80> PARACOMMENT;
    int PARAICON;
};

// One interface language and its dictionary, which the record owns.
class TNLang
{
public:
    explicit TNLang(QString name = {}) : Name(std::move(name)) {}
    TNLang(const TNLang&) = delete;
    TNLang& operator=(const TNLang&) = delete;

    QString Name;
    QStringList Dictionary;
};

// A record with no table behind it; its list stays empty.
class TPROJECTS
{
};

// ---- record lists: each list owns its records ----
using TFolderList = RecordList<TFOLDER, &TFOLDER::FOLDID>;
using TDocumentList = RecordList<TDOCUMENT, &TDOCUMENT::DOCID>;
using TAttributeList = RecordList<TATTRIBUTES, &TATTRIBUTES::ATRID>;
using TStampList = RecordList<TSTAMPATTRS, &TSTAMPATTRS::STATTRID>;
using TEmployeeList = RecordList<TEMPLOYEE, &TEMPLOYEE::EMPID>;
using TDeptmentList = RecordList<TDEPTMENT, &TDEPTMENT::DEPTID>;
using TOwnerList = RecordList<TOWNERS, &TOWNERS::WRID>;
using TOwnershipList = RecordList<TOWNERSHIPS, &TOWNERSHIPS::WSMASTERID>;
using TTeamList = RecordList<TTEAMS, &TTEAMS::TMID>;
using TShowTypeList = RecordList<TSHOWTYPE, &TSHOWTYPE::SHID>;
using TArchParameterList = RecordList<TARCHPARAMETERS, &TARCHPARAMETERS::PARAID>;
using TLangList = std::vector<std::unique_ptr<TNLang>>;
using TProjectList = std::vector<std::unique_ptr<TPROJECTS>>;
