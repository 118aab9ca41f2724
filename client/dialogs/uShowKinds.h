#pragma once

// How this machine shows or edits a document, from the viewer and editor registrations
// (SHOWTYPES rows in the session cache). These are the lookups of the built-in viewer, kept
// free of windows so that they can be tested on their own.

#include "client/shell/uWindowFactories.h"
#include "data/uClasses.h"
#include "data/uRecordLists.h"

#include <QString>

#include <vector>

// What a lookup answers (ShowKind).
enum ShowKindValue
{
    ShowNothing = -1,         // nothing usable: the picture pane shows the default picture
    ShowBuiltIn = 701,        // stored only; a lookup turns it into rich text or a picture type
    ShowRichText = 21,        // the built-in rich-text pane (.TXT, .RTF)
    ShowExternalViewer = 703, // started, and the client waits until it ends
    ShowExternalEditor = 704, // started, the client does not wait
    ShowMissingProgram = 705, // registered, but its program file does not exist
};

// Document parts.
enum DocumentPart
{
    BodyPart = 1,
    ThumbnailPart = 2,
};

struct ShowKindChoice
{
    int Kind = ShowNothing;
    QString Program;    // for 703 and 704
    QString EditorPath; // the default registration's editor, when its file exists
};

// True for 21 and the picture types 1 .. 11.
bool IsInternalKind(int kind);

// The default registration (SHCLIENTID -1) of this machine for the extension, else the one
// for every computer (empty machine); none when neither exists.
TSHOWTYPE* DefaultShowType(const TShowTypeList& list, const QString& hostName,
                           const QString& extension);

// The kind, program and editor path for a file extension on this machine (FindShowKind).
ShowKindChoice FindShowKind(const TShowTypeList& list, const QString& hostName,
                            const QString& extension);

// The extension of a part as stored (body, or thumbnail); empty when the part is empty.
QString PartExtension(const TDOCUMENT& document, int part);
qint64 PartSize(const TDOCUMENT& document, int part);

// FindShowKind for a part of the document; -1 when the part is empty.
ShowKindChoice PartShowKind(const TShowTypeList& list, const QString& hostName,
                            const TDOCUMENT& document, int part);

// What the quick view shows: the thumbnail when its kind is above 0, else the body when its
// kind is, else nothing (kind -1, body part). A missing program counts as nothing.
struct QuickViewChoice
{
    int Part = BodyPart;
    ShowKindChoice Choice;
};
QuickViewChoice ChooseQuickView(const TShowTypeList& list, const QString& hostName,
                                const TDOCUMENT& document);

// The kind and program a chosen registration gives for a part, in mode 1 (view) or 2
// (edit) (ShowKindOfType).
ShowKindChoice ShowKindOfType(const TDOCUMENT& document, const TSHOWTYPE& registration, int mode,
                              int part);

// The entries of the "View with..." (mode 1) and "Edit document with..." (mode 2) menus:
// "Default" first, then the machine's additional viewers or editors by name. Empty when the
// part has no default registration, or in mode 2 when that has no editor.
std::vector<ShowTypeEntry> ShowTypeMenuEntries(const TShowTypeList& list, const QString& hostName,
                                               const TDOCUMENT& document, int part, int mode);

// Whether the program file of a registration exists (a regular file).
bool ProgramFileExists(const QString& path);
