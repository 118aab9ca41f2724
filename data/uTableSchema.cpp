/*
 * Holds each archive table's columns and indexed columns in a hash built once on first use, keyed
 * by upper-case table name. FieldDefs and IndexedColumns upper-case the name they are given before
 * the lookup, so an unknown name yields an empty definition. CheckColumns takes the table from the
 * file's complete base name and walks the needed fields, matching each by name without regard to
 * letter case and then by type. The first miss fills the error and ends the walk.
 */
#include "data/uTableSchema.h"

#include <QFileInfo>
#include <QHash>

namespace TableSchema {
namespace {

using vardomel::FieldDef;
using vardomel::FieldType;

FieldDef Int(const QString& name)
{
    return FieldDef{name, FieldType::Integer, 0, {}, {}};
}
FieldDef Real(const QString& name)
{
    return FieldDef{name, FieldType::Float, 0, {}, {}};
}
FieldDef Stamp(const QString& name)
{
    return FieldDef{name, FieldType::DateTime, 0, {}, {}};
}
// Only Text columns carry a width, counted in characters; Int, Real and Stamp all pass 0.
FieldDef Text(const QString& name, int width)
{
    return FieldDef{name, FieldType::Text, width, {}, {}};
}

// One table's full column list and the names of the columns it indexes. A default one, with both
// lists empty, is what the hash lookups return for an unknown name.
struct TableDefinition
{
    QVector<FieldDef> fields;
    QStringList indexed;
};

// Folders and folder templates share one layout under two sets of column names.
QVector<FieldDef> FolderLayout(const QStringList& n)
{
    // Positions matter: n must hold twelve names, the fifth a text 30 wide, the sixth to eighth
    // texts 80 wide, the tenth a date-time and all the rest integers.
    return {Int(n[0]),      Int(n[1]),      Int(n[2]), Int(n[3]),   Text(n[4], 30), Text(n[5], 80),
            Text(n[6], 80), Text(n[7], 80), Int(n[8]), Stamp(n[9]), Int(n[10]),     Int(n[11])};
}

// Documents and template documents share one layout under two sets of column names.
QVector<FieldDef> DocumentLayout(const QStringList& n)
{
    // n must hold eleven names: the fifth a text 30 wide, the sixth a text 252 wide, the eighth a
    // date-time and the others integers.
    return {Int(n[0]), Int(n[1]),   Int(n[2]), Int(n[3]), Text(n[4], 30), Text(n[5], 252),
            Int(n[6]), Stamp(n[7]), Int(n[8]), Int(n[9]), Int(n[10])};
}

// Keys must be upper case, because FieldDefs and IndexedColumns upper-case the name before looking
// it up. The second brace of each entry is that table's indexed list.
QHash<QString, TableDefinition> BuildDefinitions()
{
    QHash<QString, TableDefinition> t;
    t.insert("ARCHPARAMETERS", {{Int("PARAID"), Int("PARAGROUP"), Int("PARAVALUE"),
                                 Text("PARANAME", 30), Text("PARACOMMENT", 80), Int("PARAICON")},
                                {"PARAID", "PARAGROUP"}});
    t.insert("ATTRIBUTES",
             {{Int("ATRID"), Int("ATRMASTERID"), Int("ATRMASTESSNS"), Int("ATRGRPPAGE"),
               Int("ATRPAGEORDR"), Int("ATRKIND"), Text("ATRPREFKS", 30), Int("ATRINTG"),
               Real("ATRFLOAT"), Text("ATRSTRING", 80), Stamp("ATRDATE"), Text("ATRSUFKS", 30),
               Int("ATRWHOID"), Stamp("ATRWHENID")},
              {"ATRID", "ATRMASTERID"}});
    t.insert("DEPTMENTS",
             {{Int("DEPTID"), Int("DEPTPARNTID"), Int("DEPTMANGRID"), Text("DEPTSHRT", 30),
               Text("DEPTNAME", 80), Int("DEPTWHOID"), Stamp("DEPTWHEN")},
              {"DEPTID", "DEPTPARNTID", "DEPTMANGRID"}});
    // DOCUMENTS and TEMPLDOCS go through DocumentLayout, and FOLDERS and TEMPLATES through
    // FolderLayout, so a change to either layout reaches both of its tables.
    t.insert("DOCUMENTS", {DocumentLayout({"DOCID", "DOCFOLDID", "DOCKINDID", "DOCEXTNID",
                                           "DOCCODELOCAL", "DOCNAMELOCAL", "DOCWHOID", "DOCWHENID",
                                           "DOCLOCORDER", "DOCLIFESTUS", "DOCSUCSORID"}),
                           {"DOCID", "DOCFOLDID", "DOCSUCSORID"}});
    t.insert("EMPLOYEES", {{Int("EMPID"), Text("EMPSHRTNAME", 32), Text("EMPUSERNAME", 30),
                            Text("EMPPASSWORD", 30), Text("EMPNAME", 64), Text("EMPADDRESS", 64),
                            Text("EMPPHONE", 32), Text("EMPOSITION", 20), Int("EMPMGR"),
                            Int("EMPDEPTID"), Stamp("EMPCHANGEDATE"), Int("EMPCHANGEWHO")},
                           {"EMPID", "EMPDEPTID"}});
    t.insert("FOLDERS", {FolderLayout({"FOLDID", "FOLDMASTERID", "FOLDSUCSORID", "FOLDLIFESTTUS",
                                       "FOLDCODE", "FOLDNAME", "FOLDPAR3", "FOLDPAR4", "FOLDTWHOID",
                                       "FOLDWHENID", "FOLDLOCORDER", "FOLDCATEGORY"}),
                         {"FOLDID", "FOLDMASTERID", "FOLDSUCSORID"}});
    t.insert("OWNERS",
             {{Int("WRID"), Int("WRMASTER"), Int("WREMPID"), Text("WRNAME", 30), Int("WRGFA"),
               Int("WRLFA"), Int("WRGDA"), Int("WRLDA"), Int("WRWHOID"), Stamp("WRWHENID")},
              {"WRID", "WRMASTER", "WREMPID"}});
    t.insert("OWNERSHIPS", {{Int("WSMASTERID"), Int("WSMASTESSNS"), Int("WSWRID"), Int("WSWHOID"),
                             Stamp("WSWHENID")},
                            {"WSMASTERID", "WSMASTESSNS", "WSWRID"}});
    t.insert("STAMPATTRS",
             {{Int("STATTRID"), Int("STMASTERID"), Int("STMASTESSNS"), Int("STGRPPAGE"),
               Int("STPAGEORDR"), Int("STLABELID"), Int("STATRVALUEID"), Int("STPOSITIONID"),
               Int("STFUNCTID"), Int("STACTORID"), Stamp("STDUEDATE"), Stamp("STACTDATE"),
               Int("STSETBYID"), Stamp("STSETWHEN")},
              {"STATTRID", "STMASTERID"}});
    t.insert("SHOWTYPES",
             {{Int("SHID"), Text("SHMACHINE", 64), Int("SHCLIENTID"), Text("SHEXTENT", 10),
               Int("SHKIND"), Text("SHCOMMAND", 80), Text("SHEDEDITOR", 80)},
              {"SHID"}});
    t.insert("TEAMS", {{Int("TMID"), Int("TMMASTERID"), Int("TMMASTESSNS"), Int("TMEMPID"),
                        Int("TMPFA"), Int("TMPDA"), Int("TMWHOID"), Stamp("TMWHEN")},
                       {"TMID", "TMMASTERID", "TMEMPID"}});
    t.insert("TEXTDOCS",
             {{Int("TEXTDOCSID"), Int("TEXTDOCSIZE"), Text("TEXTEXTENT", 10)}, {"TEXTDOCSID"}});
    t.insert("TXTHUMBS", {{Int("THMBID"), Int("THMBSIZE"), Text("THMBEXTENT", 10)}, {"THMBID"}});
    t.insert("TEMPLDOCS", {DocumentLayout({"TMDCID", "TMDCFOLDID", "TMDCKINDID", "TMDCEXTNID",
                                           "TMDCCODE", "TMDCNAME", "TMDCWHOID", "TMDCWHEN",
                                           "TMDCLOCORDER", "TMDCLIFESTUS", "TMDCSUCSORID"}),
                           {"TMDCID", "TMDCFOLDID", "TMDCSUCSORID"}});
    t.insert("TEMPLBODIES",
             {{Int("TMBDID"), Int("TMBDSIZE"), Text("TMBDEXTENT", 10), Int("TMDCID")},
              {"TMBDID", "TMDCID"}});
    t.insert("TEMPLATES",
             {FolderLayout({"TEMPLID", "TEMPLMASTERID", "TEMPSUCSORID", "TEMPLLIFESTTUS",
                            "TEMPLCODE", "TEMPLNAME", "TEMPLPAR3", "TEMPLPAR4", "TEMPLWHOID",
                            "TEMPLWHEN", "TEMPLLOCORDER", "TEMPLCATEGORY"}),
              {"TEMPLID", "TEMPLMASTERID", "TEMPSUCSORID"}});
    return t;
}

const QHash<QString, TableDefinition>& Definitions()
{
    // A function-local static is built on the first call, and C++ makes that initialisation
    // thread-safe; every later call shares the one hash.
    static const QHash<QString, TableDefinition> definitions = BuildDefinitions();
    return definitions;
}

} // namespace

// Kept as its own literal because a QHash has no fixed iteration order. A table added to
// BuildDefinitions is missing from this list until it is added here too.
QStringList TableNames()
{
    return {"ARCHPARAMETERS", "ATTRIBUTES", "DEPTMENTS",   "DOCUMENTS", "EMPLOYEES", "FOLDERS",
            "OWNERS",         "OWNERSHIPS", "STAMPATTRS",  "SHOWTYPES", "TEAMS",     "TEXTDOCS",
            "TXTHUMBS",       "TEMPLDOCS",  "TEMPLBODIES", "TEMPLATES"};
}

QVector<vardomel::FieldDef> FieldDefs(const QString& tableName)
{
    // value() on a missing key gives a default TableDefinition, so an unknown name returns an
    // empty list. FieldDefs("folders") finds FOLDERS.
    return Definitions().value(tableName.toUpper()).fields;
}

QStringList IndexedColumns(const QString& tableName)
{
    return Definitions().value(tableName.toUpper()).indexed;
}

namespace {

// Returns a pointer into fields, valid only while that vector lives unchanged. The first match,
// ignoring letter case, wins.
const FieldDef* FindField(const QVector<FieldDef>& fields, const QString& name)
{
    for (const FieldDef& field : fields) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

} // namespace

// For the file "arch/Owners.dat" the base name "Owners" becomes OWNERS inside FieldDefs. A base
// name that is no known table gives no needed columns, so the check passes.
bool CheckColumns(const QString& filePath, const QVector<FieldDef>& fields, QString* error)
{
    // Text widths are not compared: a narrower column keeps the first characters, as any
    // text longer than its column does.
    for (const FieldDef& needed : FieldDefs(QFileInfo(filePath).completeBaseName())) {
        // The name lookup ignores letter case, so a file column "wrid" meets the needed "WRID".
        const FieldDef* present = FindField(fields, needed.name);
        if (present && present->type == needed.type)
            continue;
        // error may be null, and then only the false result tells of the failure. The walk stops
        // at the first bad column, so the message names just that one.
        if (error)
            *error = present
                         ? QStringLiteral("The column %1 of the table file \"%2\" is of "
                                          "the type %3; the programs need %4.")
                               .arg(needed.name, filePath, vardomel::TypeDescription(present->type),
                                    vardomel::TypeDescription(needed.type))
                         : QStringLiteral("The table file \"%1\" has no column %2, which "
                                          "the programs need.")
                               .arg(filePath, needed.name);
        return false;
    }
    return true;
}

} // namespace TableSchema
