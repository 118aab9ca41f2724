#pragma once

// The parts of the main window's commands that need no window: which object a command works
// on, the texts it shows, and how the session cache is tidied after a deletion.

#include "data/uClasses.h"
#include "data/uRecordLists.h"

#include <QString>
#include <QStringList>

#include <vector>

class TShellExt;
class TfrmArchParameters;

// ---- delete ----

// The object the Delete command removes: kind 1 folder, 2 document, 0 nothing.
struct DeletionTarget
{
    int Kind = 0;
    int Id = -1;
    QString Code;
    friend bool operator==(const DeletionTarget&, const DeletionTarget&) = default;
};

// Context 4: the current folder when its id is at least 200 and its life state 1503 or 1521;
// context 5: the current document in life state 1503 or 1522; nothing otherwise.
DeletionTarget DeletionTargetFor(int focusContext, const TFOLDER& currentFolder,
                                 const TDOCUMENT& currentDocument);

// "You are about to delete Drawer/Folder \"code\"" (or "Document \"code\""), translated.
QString DeletionQuestion(const DeletionTarget& target);

// Drops a deleted folder from the session cache: the folder and every cached folder below
// it, their documents (old versions included), the attributes, stamps and team rows of all
// of them, the owner groups on those folders with their memberships, and the bookmarks and
// clipboard entries that named any of them.
void DropDeletedFolder(TfrmArchParameters& cache, int folderId);
// The same for a deleted document: its record, attributes, stamps and team rows, and the
// bookmarks and clipboard entries that named them. Its old versions stay.
void DropDeletedDocument(TfrmArchParameters& cache, int documentId);

// ---- storage use ----

// "Folder \"code\" consumes N\r\n bytes in Database", the kind word chosen by life state.
QString StorageUseMessage(const TFOLDER& folder, qint64 bytes);

// ---- copy, cut and paste ----

// Which list the copy command takes its rows from.
enum class ClipboardSource
{
    None,
    Folder,
    Documents,
    Attributes,
    Signatures,
};
// Context 4 the folder, 5 the documents; 6 and 7 the page shown: attributes or signatures.
ClipboardSource ClipboardSourceFor(int focusContext, bool attributePageShown,
                                   bool signaturePageShown);

// The clipboard entries of a copy or cut: for a folder, the cached current folder when its
// parent's id is at least 200; for rows, the selected keys whose record kind fits and whose
// record is cached, in list order.
std::vector<RecordRef> ClipboardEntries(const TfrmArchParameters& cache, ClipboardSource source,
                                        const std::vector<RecordRef>& selectedRows);

// Whether the clipboard's kind (1 folders, 2 documents, 3 attributes, 4 signatures, -1 empty)
// may be pasted with this focus context.
bool PasteDestinationFits(int clipboardKind, int focusContext);

// ---- menus built when they open ----

// Mode 1 (view) for item names beginning "mniViw" or "mnpViw", 2 (edit) for "mniEdt" or
// "mnpEdt", 0 for any other name.
int ShowTypeMenuMode(const QString& itemName);

// The language menu item's name and whether a click on it switches the language.
QString LanguageItemName(int index);
bool LanguageItemSwitches(const QString& itemName, int itemTag, int languageIndex);

// ---- web help ----

// The address of the user guide the help command opens.
QString UserGuideAddress();
// The argument vector that opens the address with the program registered for the looked-up
// extension; empty without an association.
QStringList WebHelpCommand(const TShellExt& association, const QString& address);
// Why a program the user asked for did not start: the command (program first; empty when no
// program is registered for the file type) and the start's result code (0: started).
// Empty when it started.
QString ProgramStartFailure(const QString& purpose, const QString& fileType,
                            const QStringList& command, int resultCode);
