// What the right side of the templates window shows, and the texts of Delete.

#include "client/templates/uTemplateRules.h"

#include "data/uArchParameters.h"
#include "data/uTranslate.h"

namespace templates {

namespace {

using vardomel::ValueEditStyle;

// Converts the Latin-1 literal and looks it up through Translate, so the lookup key is the literal
// exactly as written, trailing space or opening quote included.
QString Tr(const char* text)
{
    return Translate(QString::fromLatin1(text));
}

// Wraps the text in double quotes; the folder shortcut confirmation uses it for the target's code.
QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Builds a detail row whose props stay at their defaults except ReadOnly, so the plain typed edit
// style applies unless the caller changes it.
DetailRow Row(const QString& key, const QString& value, bool readOnly = false)
{
    DetailRow row{key, value, {}};
    row.Props.ReadOnly = readOnly;
    return row;
}

// Fills the pick list with the codes of the holder's indexes in IndexesOfHolder's order and shows
// the current index's code. When IndexCode finds no index of that holder with indexId, the cell
// reads "Select..." instead. PickListOnly limits the value to one of the listed codes.
DetailRow IndexPickRow(const TFolderList& templates, int holderId, int indexId)
{
    QStringList codes;
    for (const TFOLDER* index : IndexesOfHolder(templates, holderId))
        codes << index->FOLDCODE.str();
    const QString code = IndexCode(templates, holderId, indexId);
    DetailRow row = Row(Tr("Index"), code.isEmpty() ? Tr("Select...") : code);
    row.Props.EditStyle = ValueEditStyle::PickList;
    row.Props.PickList = codes;
    row.Props.PickListOnly = true;
    return row;
}

// Maps the holder's life state to the caption's leading word, trailing space included: 1501 gives
// "Library ". Any other state gives nullptr, which leaves the level 1 caption empty.
const char* HolderCaption(int lifeState)
{
    switch (lifeState) {
    case 1500:
        return "System ";
    case 1501:
        return "Library ";
    case 1502:
        return "Domain ";
    default:
        return nullptr;
    }
}

// Level 2 shows the folder template itself and level 3 shows the selected sub-folder. fieldNames
// must hold at least four names. The rows come in a fixed order: four codes, then the index
// picker. StoresRow depends on that order, so index row 4 is stored for level 2 but not for level
// 3.
void AddFolderDetails(const TfrmArchParameters& cache, const TemplateSelection& selection,
                      const QStringList& fieldNames, TemplateDetails& details)
{
    const TFOLDER& row = selection.Level == 2 ? selection.TemplateFolder : selection.SubFolder;
    details.Caption = Tr(selection.Level == 2 ? "Folder template" : "Folder");
    details.Rows = {
        Row(fieldNames[0], row.FOLDCODE), Row(fieldNames[1], row.FOLDNAME),
        Row(fieldNames[2], row.FOLDPAR3), Row(fieldNames[3], row.FOLDPAR4),
        IndexPickRow(cache.TemplateFolderCache, selection.HolderFolder.FOLDID, row.FOLDCATEGORY)};
}

// The target is looked up by FOLDSUCSORID among the template folders. When it is missing, the rows
// show a default-constructed TFOLDER's fields and an empty index, and no lookup is made. Every row
// is read-only, so nothing here is edited through the shortcut.
void AddFolderShortcutDetails(const TfrmArchParameters& cache, const TemplateSelection& selection,
                              const QStringList& fieldNames, TemplateDetails& details)
{
    details.Caption = Tr("Shortcut to Folder template");
    const TFOLDER* target = cache.TemplateFolderCache.FindById(selection.SubFolder.FOLDSUCSORID);
    const TFOLDER none;
    const TFOLDER& shown = target ? *target : none;
    const QString index = target ? IndexCode(cache.TemplateFolderCache,
                                             selection.HolderFolder.FOLDID, target->FOLDCATEGORY)
                                 : QString();
    details.Rows = {Row(fieldNames[0], shown.FOLDCODE, true),
                    Row(fieldNames[1], shown.FOLDNAME, true),
                    Row(fieldNames[2], shown.FOLDPAR3, true),
                    Row(fieldNames[3], shown.FOLDPAR4, true), Row(Tr("Index"), index, true)};
}

// Level 4 is captioned "Document Template"; levels 5 and 6 are captioned "Document". The body row
// is read-only with the ellipsis style, so it changes only through its button. Rows are code,
// body, index, and StoresRow keeps rows 0 and 2, leaving the body row out.
void AddDocumentDetails(const TfrmArchParameters& cache, const TemplateSelection& selection,
                        const QStringList& fieldNames, TemplateDetails& details)
{
    const TDOCUMENT& row = selection.TemplateDocument;
    details.Caption = Tr(selection.Level == 4 ? "Document Template" : "Document");
    DetailRow body =
        Row(Tr("Upload Document"), TemplateBodyText(row.BodySize, row.BodyExtension), true);
    body.Props.EditStyle = ValueEditStyle::Ellipsis;
    details.Rows = {
        Row(fieldNames[0], row.DOCCODELOCAL), body,
        IndexPickRow(cache.TemplateFolderCache, selection.HolderFolder.FOLDID, row.DOCKINDID)};
}

// The target is found by DOCSUCSORID among the template documents. A missing target or one without
// a body shows "<blank>" rather than TemplateBodyText's "Select>". The index is still looked up
// for a missing target, using a default document's DOCKINDID, and an empty code also shows as
// "<blank>".
void AddDocumentShortcutDetails(const TfrmArchParameters& cache, const TemplateSelection& selection,
                                const QStringList& fieldNames, TemplateDetails& details)
{
    details.Caption = Tr("Shortcut to Document Template");
    const TDOCUMENT* target =
        cache.TemplateDocumentCache.FindById(selection.TemplateDocument.DOCSUCSORID);
    const TDOCUMENT none;
    const TDOCUMENT& shown = target ? *target : none;
    const QString blank = QStringLiteral("<blank>");
    const QString body =
        shown.BodySize > 0 ? TemplateBodyText(shown.BodySize, shown.BodyExtension) : blank;
    const QString index =
        IndexCode(cache.TemplateFolderCache, selection.HolderFolder.FOLDID, shown.DOCKINDID);
    details.Rows = {Row(fieldNames[0], shown.DOCCODELOCAL, true),
                    Row(Tr("Document file"), body, true),
                    Row(Tr("Index"), index.isEmpty() ? blank : index, true)};
}

// The definitions of one parameter group, by name.
} // namespace

// A size of 24576 with extension "DOC" gives "DOC[24576]". Zero or a negative size gives the
// prompt instead, whatever the extension.
QString TemplateBodyText(qint64 size, const QString& extension)
{
    if (size <= 0)
        return QStringLiteral("Select>");
    return extension + QLatin1Char('[') + QString::number(size) + QLatin1Char(']');
}

// The button and icon flags depend only on Level. The switch then fills the caption and rows.
// Level 0, or any level not listed, returns the defaults: no caption, no rows, and every flag
// false.
TemplateDetails DetailsFor(const TfrmArchParameters& cache, const TemplateSelection& selection,
                           const QStringList& fieldNames)
{
    TemplateDetails details;
    const int level = selection.Level;
    // New is offered only on the archive folder, folder template and sub-folder levels (1 to 3).
    details.NewEnabled = level >= 1 && level <= 3;
    details.RemoveEnabled = (level >= 2 && level <= 6) || level == 13 || level == 15 ||
                            level == 16 || level == 31 || level == 32;
    details.IconsVisible = level == 2 || level == 4 || level == 31 || level == 32;
    // The icon is the document's DOCSUCSORID at level 4 and the folder template's FOLDSUCSORID
    // otherwise. It is set even where IconsVisible is false.
    details.Icon =
        level == 4 ? selection.TemplateDocument.DOCSUCSORID : selection.TemplateFolder.FOLDSUCSORID;
    switch (level) {
    case 1:
        // For example, a holder in state 1502 with code "D7" gets the caption Translate("Domain ")
        // followed by "D7".
        if (const char* caption = HolderCaption(selection.HolderFolder.FOLDLIFESTTUS))
            details.Caption = Tr(caption) + selection.HolderFolder.FOLDCODE.str();
        break;
    case 2:
    case 3:
        AddFolderDetails(cache, selection, fieldNames, details);
        break;
    case 13:
        AddFolderShortcutDetails(cache, selection, fieldNames, details);
        break;
    case 4:
    case 5:
    case 6:
        AddDocumentDetails(cache, selection, fieldNames, details);
        break;
    case 15:
    case 16:
        AddDocumentShortcutDetails(cache, selection, fieldNames, details);
        break;
    case 31:
    case 32:
        // Indexes show only their code and name, and are the only level that turns the pages on.
        details.Caption = Tr(level == 31 ? "Index" : "Document Index");
        details.Rows = {Row(fieldNames[0], selection.TemplateFolder.FOLDCODE),
                        Row(fieldNames[1], selection.TemplateFolder.FOLDNAME)};
        details.PagesVisible = true;
        break;
    default:
        break;
    }
    return details;
}

// Rows are counted in the order DetailsFor builds them. Level 2 stores codes and index (rows 0 to
// 4), level 3 stores only the codes (0 to 3), and levels 4 to 6 store code and index (0 and 2),
// skipping the body row.
bool StoresRow(int level, int row)
{
    switch (level) {
    case 2:
        return row >= 0 && row <= 4;
    case 3:
        return row >= 0 && row <= 3;
    case 4:
    case 5:
    case 6:
        return row == 0 || row == 2;
    case 31:
    case 32:
        return row == 0 || row == 1;
    default:
        return true;
    }
}

// Each case first checks that its record has a non-negative id and otherwise returns the empty
// text. The empty text is also returned for levels that cannot be deleted. The level's piece is
// prefixed with the translated opening.
QString DeleteConfirmation(const TfrmArchParameters& cache, const TemplateSelection& selection)
{
    const TFOLDER& folder = selection.TemplateFolder;
    const TFOLDER& subFolder = selection.SubFolder;
    const TDOCUMENT& document = selection.TemplateDocument;
    QString piece;
    switch (selection.Level) {
    case 2:
    case 31:
    case 32: {
        if (folder.FOLDID < 0)
            return QString();
        const char* what = selection.Level == 2    ? "template folder \""
                           : selection.Level == 31 ? "index \""
                                                   : "document Index \"";
        piece = Tr(what) + folder.FOLDCODE.str() + QLatin1Char('"');
        if (selection.Level != 2) {
            // Only indexes report their users. For example, 3 users appends ". It is used by 3
            // templates, which are deleted with it".
            if (const int users = IndexUseCount(cache, folder.FOLDID); users > 0)
                piece += Tr(". It is used by ") + QString::number(users) +
                         Tr(" templates, which are deleted with it");
        }
        break;
    }
    case 3:
        if (subFolder.FOLDID < 0)
            return QString();
        piece = Tr("Folder \"") + subFolder.FOLDCODE.str() + QLatin1Char('"');
        break;
    case 13: {
        if (subFolder.FOLDID < 0)
            return QString();
        // When the target is not cached, the text names its numeric id instead of its code.
        const TFOLDER* target = cache.TemplateFolderCache.FindById(subFolder.FOLDSUCSORID);
        piece = Tr("Shortcut to Folder ") + QLatin1Char(' ') +
                (target ? Quoted(target->FOLDCODE)
                        : Tr(" with id \"") + QString::number(subFolder.FOLDSUCSORID) +
                              QLatin1Char('"'));
        break;
    }
    case 4:
    case 5:
    case 6:
        if (document.DOCID < 0)
            return QString();
        piece = Tr(selection.Level == 4 ? "Template Document \"" : "Document \"") +
                document.DOCCODELOCAL.str() + QLatin1Char('"');
        break;
    case 15:
    case 16: {
        if (document.DOCID < 0)
            return QString();
        // As for folder shortcuts, a target missing from the cache falls back to its DOCSUCSORID.
        const TDOCUMENT* target = cache.TemplateDocumentCache.FindById(document.DOCSUCSORID);
        piece = target
                    ? Tr("Shortcut to Document \"") + target->DOCCODELOCAL.str() + QLatin1Char('"')
                    : Tr("Shortcut to Document with id \"") +
                          QString::number(document.DOCSUCSORID) + QLatin1Char('"');
        break;
    }
    default:
        return QString();
    }
    return Tr("You are about to delete ") + QLatin1Char(' ') + piece;
}

// Maps each deletable level to its parent's level. Anything held by the archive folder returns to
// 1, anything inside a folder template returns to 2, and documents or shortcuts in a sub-folder
// return to 3. Unlisted levels come back unchanged.
int LevelAfterDelete(int level)
{
    switch (level) {
    case 2:
    case 31:
    case 32:
    case 4:
        return 1;
    case 3:
    case 13:
    case 5:
    case 15:
        return 2;
    case 6:
    case 16:
        return 3;
    default:
        return level;
    }
}
} // namespace templates
