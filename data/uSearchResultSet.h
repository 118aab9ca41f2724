#pragma once

#include "data/uRecordLists.h"
#include "platform/dataset/table.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>
#include <vector>

class TDbpack;

// The search result set: one flat row per document of a folder subtree, built in one pass
// over the session cache's lists (FillSearchResultSet) or over the archive's tables
// (RunSearch, as the search window does it).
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

// What the signature cells are looked up in: the action names of group 22 by slot, the
// values of group 23 (a signature with one of them has a result) and the employees' short
// names, each taken in one pass over the session cache's lists.
struct SignatureLookups
{
    static SignatureLookups From(const TArchParameterList& parameters,
                                 const TEmployeeList& employees);

    QHash<int, QString> ActionNames;
    QSet<int> Results;
    QHash<int, QString> Signees;
};

// Appends one row per document of the scope's folders (in scope order, each folder's
// documents in DOCLOCORDER order), leaving out accounting documents (life state 1500) and
// stored versions (1546). The table holds the fields of SearchResultFields; attribute and
// signature cells are written only when the table has such fields.
void FillSearchResultSet(vardomel::Table& table, const TFolderList& scope,
                         const SearchSources& sources);

// A search over the archive's tables, as the search window runs it on a worker thread:
// what it needs from the session cache is copied in before it starts.
struct SearchRequest
{
    TFOLDER Root; // the current folder
    QVector<vardomel::FieldDef> Fields;
    SignatureLookups Signatures;
};

// The result set of the root's subtree, built as FillSearchResultSet builds it from the cache,
// but read straight from the tables through their indexes: the folders the employee may see,
// each with its documents, their attributes and stamps. Only reads the tables. 0 with *result
// set; SubtreeRead::kCancelled when *cancelled was set, or an archive error, with *result
// untouched.
int RunSearch(TDbpack& pack, const SearchRequest& request, std::unique_ptr<vardomel::Table>& result,
              const std::atomic<bool>* cancelled = nullptr);

// Whether a table read from a file is a result set: the five general fields first with
// their types, and every other field an attribute ("$1") or signature ("$2") field. When it
// is not, *reason says why.
bool IsSearchResultSet(const vardomel::Table& table, QString* reason);
