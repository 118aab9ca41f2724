#pragma once

#include "data/uClasses.h"

#include <memory>
#include <ostream>

// Lets test failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Small builders for the records the list tests put together.
namespace recordfactory {

inline std::unique_ptr<TFOLDER> Folder(int id, int parent, int order = 1, const char* name = "")
{
    auto folder = std::make_unique<TFOLDER>();
    folder->FOLDID = id;
    folder->FOLDMASTERID = parent;
    folder->FOLDLOCORDER = order;
    folder->FOLDNAME = name;
    return folder;
}

inline std::unique_ptr<TDOCUMENT> Document(int id, int folder, int order = 1)
{
    auto document = std::make_unique<TDOCUMENT>();
    document->DOCID = id;
    document->DOCFOLDID = folder;
    document->DOCLOCORDER = order;
    return document;
}

inline std::unique_ptr<TEMPLOYEE> Employee(int id, const char* shortName, int department = -1,
                                           int category = 1302)
{
    auto employee = std::make_unique<TEMPLOYEE>();
    employee->EMPID = id;
    employee->EMPSHRTNAME = shortName;
    employee->EMPDEPTID = department;
    employee->EMPMGR = category;
    return employee;
}

inline std::unique_ptr<TDEPTMENT> Deptment(int id, int parent, const char* shortName = "")
{
    auto department = std::make_unique<TDEPTMENT>();
    department->DEPTID = id;
    department->DEPTPARNTID = parent;
    department->DEPTSHRT = shortName;
    return department;
}

struct Levels
{
    int nonMemberFolder = 200, memberFolder = 200, nonMemberDocument = 200, memberDocument = 200;
};

inline std::unique_ptr<TOWNERS> Owner(int id, int folder, int ownerEmployee, Levels levels = {})
{
    auto owner = std::make_unique<TOWNERS>();
    owner->WRID = id;
    owner->WRMASTER = folder;
    owner->WREMPID = ownerEmployee;
    owner->WRGFA = levels.nonMemberFolder;
    owner->WRLFA = levels.memberFolder;
    owner->WRGDA = levels.nonMemberDocument;
    owner->WRLDA = levels.memberDocument;
    return owner;
}

inline std::unique_ptr<TOWNERSHIPS> Membership(int id, int group, int employee)
{
    auto membership = std::make_unique<TOWNERSHIPS>();
    membership->WSMASTERID = id;
    membership->WSWRID = group;
    membership->WSMASTESSNS = employee;
    return membership;
}

inline std::unique_ptr<TTEAMS> Team(int id, int object, int objectKind, int employee,
                                    int folderLevel, int documentLevel)
{
    auto team = std::make_unique<TTEAMS>();
    team->TMID = id;
    team->TMMASTERID = object;
    team->TMMASTESSNS = objectKind;
    team->TMEMPID = employee;
    team->TMPFA = folderLevel;
    team->TMPDA = documentLevel;
    return team;
}

inline std::unique_ptr<TARCHPARAMETERS> Parameter(int id, int group, int value, const char* name,
                                                  int icon = -1)
{
    auto parameter = std::make_unique<TARCHPARAMETERS>();
    parameter->PARAID = id;
    parameter->PARAGROUP = group;
    parameter->PARAVALUE = value;
    parameter->PARANAME = name;
    parameter->PARAICON = icon;
    return parameter;
}

inline std::unique_ptr<TSHOWTYPE> ShowType(int id, const char* machine, const char* extension,
                                           int clientId, const char* editor = "")
{
    auto showType = std::make_unique<TSHOWTYPE>();
    showType->SHID = id;
    showType->SHMACHINE = machine;
    showType->SHEXTENT = extension;
    showType->SHCLIENTID = clientId;
    showType->SHEDEDITOR = editor;
    return showType;
}

inline std::unique_ptr<TATTRIBUTES> Attribute(int id, int owner, int ownerKind, int page, int order,
                                              int kind)
{
    auto attribute = std::make_unique<TATTRIBUTES>();
    attribute->ATRID = id;
    attribute->ATRMASTERID = owner;
    attribute->ATRMASTESSNS = ownerKind;
    attribute->ATRGRPPAGE = page;
    attribute->ATRPAGEORDR = order;
    attribute->ATRKIND = kind;
    return attribute;
}

inline std::unique_ptr<TSTAMPATTRS> Stamp(int id, int owner, int ownerKind, int order)
{
    auto stamp = std::make_unique<TSTAMPATTRS>();
    stamp->STATTRID = id;
    stamp->STMASTERID = owner;
    stamp->STMASTESSNS = ownerKind;
    stamp->STPAGEORDR = order;
    return stamp;
}

} // namespace recordfactory
