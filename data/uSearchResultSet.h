#pragma once

#include "data/uRecordLists.h"
#include "platform/dataset/table.h"

#include <QString>
#include <QVector>

#include <vector>

// The search result set: one flat row per document of a folder subtree, built from the
// session cache alone in one pass over it.
//
// Fields, in this order:
//   "$0Path", "$0ID", "$0Name", "$0Size", "$0Type"   where the document lies, what it is;
//   "$1" + attribute name                               one per searchable attribute;
//   "$2Act" n, "$2Signee" n, "$2Due" n, "$2Actual" n  signature slots 1 and 2.

// A searchable attribute: PARANAME and PARAVALUE (its data type code) of an archive
// parameter of the archive's attribute group or of the library's (see AttributeGroupOf).
struct SearchAttributeDefinition
{
    QString Name;
    int TypeCode = 0;
};

// The group's parameters sorted by name, those with PARAVALUE 0 left out.
std::vector<SearchAttributeDefinition>
SearchAttributeDefinitions(const TArchParameterList& parameters, int group);

// Copies of the root folder and then, depth first, of every listed folder below it,
// children in FOLDLOCORDER order.
void BuildSearchScope(const TFOLDER& root, const TFolderList& folders, TFolderList& scope);

// "./" then the codes of the folders from the document's folder up to (not including) the
// scope's first folder, each followed by "/", innermost first; at most 101 folders.
QString SearchDocumentPath(const TFolderList& scope, int folderId);

// The fields of a result set: the general ones, then, with attributes and signatures,
// "$1" + name of each definition (first list, then second; a name already defined adds
// nothing) and the signature fields of slots 1 and 2.
QVector<vardomel::FieldDef>
SearchResultFields(const std::vector<SearchAttributeDefinition>& shared,
                   const std::vector<SearchAttributeDefinition>& library,
                   bool withAttributesAndSignatures);

// What the rows are read from: the session cache's lists.
struct SearchSources
{
    const TDocumentList& Documents;
    const TAttributeList& Attributes;
    const TStampList& Stamps;
    const TEmployeeList& Employees;
    const TArchParameterList& Parameters;
};

// Appends one row per document of the scope's folders (in scope order, each folder's
// documents in DOCLOCORDER order), leaving out accounting documents (life state 1500) and
// stored versions (1546). The table holds the fields of SearchResultFields; attribute and
// signature cells are written only when the table has such fields.
void FillSearchResultSet(vardomel::Table& table, const TFolderList& scope,
                         const SearchSources& sources);

// Whether a table read from a file is a result set: the five general fields first with
// their types, and every other field an attribute ("$1") or signature ("$2") field. When it
// is not, *reason says why.
bool IsSearchResultSet(const vardomel::Table& table, QString* reason);
