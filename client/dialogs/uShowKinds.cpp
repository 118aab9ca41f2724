/*
 * Answers how a document, or its body or thumbnail, is shown or edited on this machine, using the
 * viewer and editor registrations in the cached list. DefaultShowType picks the registration.
 * FindShowKind turns that registration's stored kind into a built-in kind, an external program, or
 * a missing-program answer. The part functions apply this to the body or thumbnail by its stored
 * size and extension. ChooseQuickView, ShowKindOfType and ShowTypeMenuEntries build on these for
 * the quick view, for an explicitly chosen registration and for the view and edit menus.
 */
#include "client/dialogs/uShowKinds.h"

#include "data/uCachedLookups.h"
#include "platform/picture/conver2bmp.h"

#include <QFileInfo>

namespace {

bool IsRichTextExtension(const QString& extension)
{
    // The extension is compared, in the form ShowTypeExtension returns, against upper-case .TXT
    // and .RTF.
    const QString upper = ShowTypeExtension(extension);
    return upper == QLatin1String(".TXT") || upper == QLatin1String(".RTF");
}

// What the built-in viewer does with the extension: rich text or a picture type.
int BuiltInKind(const QString& extension)
{
    return IsRichTextExtension(extension) ? ShowRichText : TConver2Bmp::TypeOfExtension(extension);
}

bool IsBlank(const QString& text)
{
    return ShowTypeText(text).isEmpty();
}

} // namespace

bool IsInternalKind(int kind)
{
    return kind == ShowRichText || (kind >= 1 && kind <= 11);
}

bool ProgramFileExists(const QString& path)
{
    // A blank path is rejected before the file system is asked; the trimmed path must name a
    // regular file, so a folder does not count.
    return !IsBlank(path) && QFileInfo(path.trimmed()).isFile();
}

TSHOWTYPE* DefaultShowType(const TShowTypeList& list, const QString& hostName,
                           const QString& extension)
{
    if (TSHOWTYPE* own = FindShowTypeForExtension(list, hostName, extension))
        return own;
    return FindShowTypeForExtension(list, QString(), extension);
}

ShowKindChoice FindShowKind(const TShowTypeList& list, const QString& hostName,
                            const QString& extension)
{
    ShowKindChoice choice;
    const TSHOWTYPE* registration = DefaultShowType(list, hostName, extension);
    if (!registration)
        return choice;
    // The editor path is filled independently of the kind below, so even a 705 or -1 answer can
    // carry an editor.
    if (ProgramFileExists(registration->SHEDEDITOR))
        choice.EditorPath = registration->SHEDEDITOR.str().trimmed();
    switch (registration->SHKIND) {
    case ShowBuiltIn:
        choice.Kind = BuiltInKind(extension);
        break;
    case ShowExternalViewer:
    case ShowExternalEditor:
        if (ProgramFileExists(registration->SHCOMMAND)) {
            choice.Kind = registration->SHKIND;
            choice.Program = registration->SHCOMMAND.str().trimmed();
        } else {
            // A registered program whose file is gone answers 705; for example, SHKIND 703 with a
            // deleted SHCOMMAND file.
            choice.Kind = ShowMissingProgram;
        }
        break;
    default:
        choice.Kind = ShowNothing;
    }
    return choice;
}

QString PartExtension(const TDOCUMENT& document, int part)
{
    if (PartSize(document, part) <= 0)
        return {};
    // Any part other than the thumbnail would read the body extension, but PartSize already
    // returns 0 for such a part, so the result is empty.
    return part == ThumbnailPart ? document.ThumbExtension.str() : document.BodyExtension.str();
}

qint64 PartSize(const TDOCUMENT& document, int part)
{
    if (part == BodyPart)
        return document.BodySize;
    if (part == ThumbnailPart)
        return document.ThumbSize;
    return 0;
}

ShowKindChoice PartShowKind(const TShowTypeList& list, const QString& hostName,
                            const TDOCUMENT& document, int part)
{
    if (PartSize(document, part) <= 0)
        return {};
    return FindShowKind(list, hostName, ShowTypeText(PartExtension(document, part)));
}

QuickViewChoice ChooseQuickView(const TShowTypeList& list, const QString& hostName,
                                const TDOCUMENT& document)
{
    // Missing programs are folded into -1 so they can never be chosen below, where only kinds
    // above 0 count.
    auto usable = [](ShowKindChoice choice) {
        if (choice.Kind == ShowMissingProgram)
            choice.Kind = ShowNothing;
        return choice;
    };
    const ShowKindChoice body = usable(PartShowKind(list, hostName, document, BodyPart));
    const ShowKindChoice thumbnail = usable(PartShowKind(list, hostName, document, ThumbnailPart));
    // The thumbnail is preferred: a body of kind 21 and a thumbnail with a positive picture type
    // show the thumbnail.
    if (thumbnail.Kind > 0)
        return {ThumbnailPart, thumbnail};
    if (body.Kind > 0)
        return {BodyPart, body};
    return {BodyPart, {}};
}

ShowKindChoice ShowKindOfType(const TDOCUMENT& document, const TSHOWTYPE& registration, int mode,
                              int part)
{
    ShowKindChoice choice;
    // Starts from 705 rather than -1, so an empty part, an unknown mode or an unusable
    // registration all answer missing program.
    choice.Kind = ShowMissingProgram;
    if (PartSize(document, part) <= 0)
        return choice;
    const QString extension = ShowTypeExtension(PartExtension(document, part));
    if (mode == 1) {
        if (registration.SHKIND == ShowBuiltIn) {
            choice.Kind = BuiltInKind(extension);
        } else if ((registration.SHKIND == ShowExternalViewer ||
                    registration.SHKIND == ShowExternalEditor) &&
                   ProgramFileExists(registration.SHCOMMAND)) {
            choice.Kind = registration.SHKIND;
            choice.Program = registration.SHCOMMAND.str().trimmed();
        }
        return choice;
    }
    if (mode != 2)
        return choice;
    QString path;
    // In edit mode the default registration (-1) keeps its editor in SHEDEDITOR and an additional
    // editor (2) in SHCOMMAND; any other client id leaves the path empty, and the answer stays
    // 705.
    if (registration.SHCLIENTID == -1)
        path = registration.SHEDEDITOR;
    else if (registration.SHCLIENTID == 2)
        path = registration.SHCOMMAND;
    if (ProgramFileExists(path)) {
        choice.Kind = ShowExternalEditor;
        choice.Program = path.trimmed();
    }
    return choice;
}

std::vector<ShowTypeEntry> ShowTypeMenuEntries(const TShowTypeList& list, const QString& hostName,
                                               const TDOCUMENT& document, int part, int mode)
{
    std::vector<ShowTypeEntry> entries;
    if (mode != 1 && mode != 2)
        return entries;
    const QString extension = PartExtension(document, part);
    const TSHOWTYPE* registration = DefaultShowType(list, hostName, extension);
    // Mode 2 offers nothing unless the default registration has an editor.
    if (!registration || (mode == 2 && IsBlank(registration->SHEDEDITOR)))
        return entries;
    TDisplayStrings additional;
    ShowTypesForExtensionView(list, additional, extension, hostName, mode);
    // The Default entry carries the default registration's SHID; the others follow in the order
    // ShowTypesForExtensionView fills them.
    entries.push_back({QStringLiteral("Default"), registration->SHID});
    for (const DisplayItem& item : additional)
        entries.push_back({item.Text, item.Record.Id});
    return entries;
}
