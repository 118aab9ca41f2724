#pragma once

#include "data/uRecordLists.h"

#include <QString>

// Questions answered from the cached records alone: the library of a folder, the owner
// group that governs it, the department that bounds a user's administration, the rights
// an employee would have, and the viewer registrations of file extensions.
//
// Every walk up a parent chain looks at no more than kMaxChainLength records (uClasses.h);
// each routine says what such a walk answers.

// RightsLevel values the cached rights computation gives.
inline constexpr int kRightsNone = 200;
inline constexpr int kRightsOwner = 260;

// Library of a folder: 11 for folders 1 to 10, the folder itself for 11 to 99; otherwise
// the first ancestor with an id from 11 to 99 found up the folder list, else 11 (also
// without a folder list, and for an overlong chain).
int LibraryOfFolder(const TFOLDER& folder, const TFolderList* folders);

// The first folder of the list, walked up while its parent is listed, then its sibling of
// lowest FOLDLOCORDER; none for an empty list.
TFOLDER* FirstTopFolder(const TFolderList& folders);

struct GoverningOwnerResult
{
    int OwnerId = -1;
    // 1 when the group sits on the start folder itself, -1 when on an ancestor.
    int Flag = -1;
};
// The nearest owner group from the folder upwards. When the walk leaves the folder list
// without meeting a group the answer is group 1 (the root's); an overlong chain gives -1.
GoverningOwnerResult FindGoverningOwner(const TFolderList& folders, const TOwnerList& owners,
                                        int folderId);

// The owner employee of the group that governs the folder's parent (of folder 1 for the
// root); none when the group or the employee is not listed.
TEMPLOYEE* FolderOwnerEmployee(const TFOLDER& folder, const TFolderList& folders,
                               const TOwnerList& owners, const TEmployeeList& employees);

// Whether the nearest group from the folder upwards belongs to the employee; false when the
// chain leaves the list or runs too long.
bool IsFolderOwnedBy(const TFOLDER& folder, const TFolderList& folders, const TOwnerList& owners,
                     int employeeId);

// The department that bounds what the employee may manage, by category: 1301 the
// department numbered like the employee, 1307 and 1308 department 1, 1302 to 1305 the first
// department below 200 up from the employee's own (department 1 when the chain breaks).
// None for other categories, for a department chain that runs too long, and when the
// department is not listed.
TDEPTMENT* ScopeDeptment(const TEMPLOYEE& employee, const TDeptmentList& departments);

struct RightsLevels
{
    int Folder = kRightsNone;
    int Document = kRightsNone;
};
// The levels the employee would have on the folder's contents, from the group on the
// nearest strict ancestor that carries one, membership and the employee's team row on the
// folder. A chain that leaves the list or runs too long gives no rights.
RightsLevels CachedRightsLevels(const TEmployeeList& employees, const TFolderList& folders,
                                const TOwnerList& owners, const TOwnershipList& ownerships,
                                const TTeamList& teams, int folderId, int employeeId);
// The folder level of the document's folder, raised by a team row on the document itself.
int CachedDocumentRightsLevel(const TEmployeeList& employees, const TFolderList& folders,
                              const TOwnerList& owners, const TOwnershipList& ownerships,
                              const TTeamList& teams, const TDocumentList& documents,
                              int documentId, int employeeId);

// ---- viewer registrations ----

// Trimmed of blanks and control characters and upper-cased, as machine names, extensions
// and program names are compared.
QString ShowTypeText(const QString& text);
// As ShowTypeText, with a "." in front when the extension does not begin with one.
QString ShowTypeExtension(const QString& extension);

// The first registration of this machine and extension whose SHCLIENTID is -1.
TSHOWTYPE* FindShowTypeForExtension(const TShowTypeList& list, const QString& machine,
                                    const QString& extension);
// The program per extension that applies on the machine: the machine-independent entries,
// each replaced by the machine's own entry for its extension (SHCLIENTID other than 1 and
// 2). Keyed by the extension, sorted.
void ShowTypeExtensionsView(const TShowTypeList& list, TDisplayStrings& strings,
                            const QString& machine);
// The registrations with this client selector, machine and extension, keyed by program
// name, sorted. A selector above 0 with blank machine and extension leaves the strings.
void ShowTypesForExtensionView(const TShowTypeList& list, TDisplayStrings& strings,
                               const QString& extension, const QString& machine,
                               int clientSelector);
