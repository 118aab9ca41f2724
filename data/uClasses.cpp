#include "data/uClasses.h"

using vardomel::Clock;

// Every Copy... routine copies all members, the computed ones included; the records hold
// only values, so a member-wise assignment is exactly that.

void TFOLDER::InitFolder()
{
    InitFolderAt(Clock::TimeOfDay());
}

void TFOLDER::InitFolderAt(vardomel::TDateTime now)
{
    FOLDID = -1;
    FOLDMASTERID = -1;
    FOLDSUCSORID = -1;
    FOLDLIFESTTUS = -1;
    FOLDCODE = QString();
    FOLDNAME = QString();
    FOLDPAR3 = QString();
    FOLDPAR4 = QString();
    FOLDTWHOID = -1;
    FOLDWHENID = now;
    FOLDLOCORDER = -1;
    FOLDCATEGORY = -1;
    OwnerHere = -1;
    GoverningOwner = -1;
    RightsCode = -1;
}

void TFOLDER::CopyFolder(const TFOLDER* source)
{
    if (source == nullptr)
        InitFolder();
    else if (source != this)
        *this = *source;
}

void TDOCUMENT::InitDocument()
{
    InitDocumentAt(Clock::TimeOfDay());
}

void TDOCUMENT::InitDocumentAt(vardomel::TDateTime now)
{
    DOCID = -1;
    DOCFOLDID = -1;
    DOCKINDID = -1;
    DOCEXTNID = -1;
    DOCCODELOCAL = QString();
    DOCNAMELOCAL = QString();
    DOCWHOID = -1;
    DOCWHENID = now;
    DOCLOCORDER = -1;
    DOCLIFESTUS = -1;
    DOCSUCSORID = -1;
    BodySize = -1;
    BodyExtension = QString();
    OwnerHere = -1;
    GoverningOwner = -1;
    ThumbSize = -1;
    ThumbExtension = QString();
    RightsCode = -1;
}

void TDOCUMENT::CopyDocument(const TDOCUMENT& source)
{
    *this = source;
}

void TATTRIBUTES::InitAttribute()
{
    InitAttributeOn(Clock::Today());
}

void TATTRIBUTES::InitAttributeOn(vardomel::TDateTime today)
{
    ATRID = -1;
    ATRMASTERID = -1;
    ATRMASTESSNS = -1;
    ATRGRPPAGE = -1;
    ATRPAGEORDR = -1;
    ATRKIND = -1;
    ATRPREFKS = QString();
    ATRINTG = -1;
    ATRFLOAT = -1.0;
    ATRSTRING = QString();
    ATRDATE = today;
    ATRSUFKS = QString();
    ATRWHOID = -1;
    ATRWHENID = today;
}

void TATTRIBUTES::CopyAttribute(const TATTRIBUTES& source)
{
    *this = source;
}

void TSTAMPATTRS::InitStamp()
{
    InitStampOn(Clock::Today());
}

void TSTAMPATTRS::InitStampOn(vardomel::TDateTime today)
{
    STATTRID = -1;
    STMASTERID = -1;
    STMASTESSNS = -1;
    STGRPPAGE = -1;
    STPAGEORDR = -1;
    STLABELID = -1;
    STATRVALUEID = -1;
    STPOSITIONID = -1;
    STFUNCTID = -1;
    STACTORID = -1;
    STDUEDATE = today + 100;
    STACTDATE = today + 200;
    STSETBYID = -1;
    STSETWHEN = today;
}

void TSTAMPATTRS::CopyStamp(const TSTAMPATTRS& source)
{
    *this = source;
}

void TEMPLOYEE::InitEmployee()
{
    EMPID = -1;
    EMPSHRTNAME = QString();
    EMPUSERNAME = QString();
    EMPPASSWORD = QString();
    EMPNAME = QString();
    EMPADDRESS = QString();
    EMPPHONE = QString();
    EMPOSITION = QString();
    EMPMGR = -1;
    EMPDEPTID = -1;
    EMPCHANGEDATE = Clock::Today();
    EMPCHANGEWHO = -1;
}

void TEMPLOYEE::CopyEmployee(const TEMPLOYEE& source)
{
    *this = source;
}

void TDEPTMENT::InitDeptment()
{
    DEPTID = -1;
    DEPTPARNTID = -1;
    DEPTMANGRID = -1;
    DEPTSHRT = QString();
    DEPTNAME = QString();
    DEPTWHOID = -1;
    DEPTWHEN = Clock::Today();
}

void TDEPTMENT::CopyDeptment(const TDEPTMENT& source)
{
    *this = source;
}

void TOWNERS::InitOwner()
{
    InitOwnerOn(Clock::Today());
}

void TOWNERS::InitOwnerOn(vardomel::TDateTime today)
{
    WRID = -1;
    WRMASTER = -1;
    WREMPID = -1;
    WRNAME = QString();
    WRGFA = -1;
    WRLFA = -1;
    WRGDA = -1;
    WRLDA = -1;
    WRWHOID = -1;
    WRWHENID = today;
}

void TOWNERS::CopyOwner(const TOWNERS& source)
{
    *this = source;
}

void TOWNERSHIPS::InitOwnership()
{
    InitOwnershipOn(Clock::Today());
}

void TOWNERSHIPS::InitOwnershipOn(vardomel::TDateTime today)
{
    WSMASTERID = -1;
    WSMASTESSNS = -1;
    WSWRID = -1;
    WSWHOID = -1;
    WSWHENID = today;
}

void TOWNERSHIPS::CopyOwnership(const TOWNERSHIPS& source)
{
    *this = source;
}

void TTEAMS::InitTeam()
{
    InitTeamOn(Clock::Today());
}

void TTEAMS::InitTeamOn(vardomel::TDateTime today)
{
    TMID = -1;
    TMMASTERID = -1;
    TMMASTESSNS = -1;
    TMEMPID = -1;
    TMPFA = -1;
    TMPDA = -1;
    TMWHOID = -1;
    TMWHEN = today;
}

void TTEAMS::CopyTeam(const TTEAMS& source)
{
    *this = source;
}

void TSHOWTYPE::InitShowType()
{
    SHID = -1;
    SHMACHINE = QString();
    SHCLIENTID = -1;
    SHEXTENT = QString();
    SHKIND = -1;
    SHCOMMAND = QString();
    SHEDEDITOR = QString();
}

void TSHOWTYPE::CopyShowType(const TSHOWTYPE& source)
{
    *this = source;
}

void TARCHPARAMETERS::InitArchParameter()
{
    PARAID = -1;
    PARAGROUP = -1;
    PARAVALUE = -1;
    PARANAME = QString();
    PARACOMMENT = QString();
    PARAICON = -1;
}

void TARCHPARAMETERS::CopyArchParameter(const TARCHPARAMETERS& source)
{
    *this = source;
}
