// Editing as a file and handing documents to registered programs.

#include "client/dialogs/uFrmBrlndVewer.h"

#include "client/common/program.h"
#include "client/common/uListViews.h"
#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uCachedLookups.h"
#include "data/uCommandStates.h"
#include "data/uDBpack.h"
#include "data/ulpkgArch.h"
#include "platform/core/messageseam.h"
#include "platform/core/ownfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

namespace Box = vardomel::MessageBoxSeam;

constexpr int kLockedState = 1504;
constexpr int kOpenState = 1503;
// "\n\r" joins the lines of composed messages.
const QString kLineBreak = QStringLiteral("\n\r");

// The extension a working copy gets: its dot, then letters and digits only, so a stored
// extension can never lead out of the working folder.
QString SafeExtension(const QString& extension)
{
    QString safe = extension.trimmed();
    while (safe.startsWith(u'.'))
        safe.remove(0, 1);
    for (QChar& c : safe) {
        if (!c.isLetterOrNumber())
            c = u'_';
    }
    return safe.isEmpty() ? QString() : QLatin1Char('.') + safe;
}

bool LocksForCategory(int category)
{
    return category >= 1301 && category <= 1303;
}

} // namespace

QString TfrmBrlndVewer::Tr(const QString& text) const
{
    const TLvwSubs* lvwSubs = vardomel::Program().LvwSubs;
    return lvwSubs ? lvwSubs->Translate(text) : text;
}

void TfrmBrlndVewer::ShowErrorText(const QString& text) const
{
    cache_.msgWarning(text, Box::Error, Box::Abort);
}

// The document to edit, after the checks "Edit document" makes: it exists, has a body and
// is not locked by someone else. Shows the reason and gives none otherwise.
const TDOCUMENT* TfrmBrlndVewer::EditableDocument(int documentId)
{
    const TDOCUMENT* document = cache_.DocumentCache.FindById(documentId);
    if (!document) {
        ShowErrorText(Tr(QStringLiteral("Select document.")));
        return nullptr;
    }
    if (document->BodySize <= 0) {
        ShowErrorText(Tr(QStringLiteral("Empty document.")));
        return nullptr;
    }
    if (document->DOCLIFESTUS == kLockedState &&
        document->DOCWHOID != cache_.CurrentEmployee.EMPID) {
        const TEMPLOYEE* holder = cache_.EmployeeCache.FindById(document->DOCWHOID);
        ShowErrorText(Tr(QStringLiteral("Document is locked by")) + kLineBreak +
                      (holder ? holder->EMPSHRTNAME.str() : QStringLiteral("??")));
        return nullptr;
    }
    return document;
}

// WorkFolder + the document's code (or "Doctmp") + extension. When another document is
// already open as that file, this one's id is added, so two documents never share a copy.
QString TfrmBrlndVewer::WorkingFileFor(const TDOCUMENT& document, const QString& extension) const
{
    QString base = TlpkgArch::ValidFileName(document.DOCCODELOCAL.str().trimmed());
    if (base.isEmpty())
        base = QStringLiteral("Doctmp");
    const QDir folder(aboutBox_.WorkFolder);
    const QString safeExtension = SafeExtension(extension);
    QString file = folder.filePath(base + safeExtension);
    for (const DisplayItem& item : cache_.OpenedDocuments) {
        if (item.Record.Id != document.DOCID &&
            QFileInfo(item.Text).absoluteFilePath().compare(QFileInfo(file).absoluteFilePath(),
                                                            Qt::CaseInsensitive) == 0)
            return folder.filePath(base + QLatin1Char('_') + QString::number(document.DOCID) +
                                   safeExtension);
    }
    return file;
}

bool TfrmBrlndVewer::ConfirmWorkingFile(const QString& workingFile)
{
    const QString shown = QDir::toNativeSeparators(workingFile);
    if (cache_.msgWarning(Tr(QStringLiteral("Document is to be open for editing as file")) +
                              kLineBreak + shown,
                          Box::Information, Box::Ok | Box::Abort) != Box::AnswerOk)
        return false;
    if (QFileInfo::exists(workingFile) &&
        cache_.msgWarning(Tr(QStringLiteral("File already exists:")) + kLineBreak + shown +
                              kLineBreak + Tr(QStringLiteral("Continue?")),
                          Box::Information,
                          Box::Ok | Box::Abort | Box::DefaultButton(Box::Abort)) != Box::AnswerOk)
        return false;
    return EnsureWorkingFolderOf(workingFile);
}

// The working folders are the archive's own: a link in place of one is never written through.
bool TfrmBrlndVewer::EnsureWorkingFolderOf(const QString& file) const
{
    if (vardomel::EnsureOwnFolder(QFileInfo(file).absolutePath()))
        return true;
    ShowErrorText(Tr(QStringLiteral("Cannot create the folder of \"")) + file + QLatin1Char('"'));
    return false;
}

bool TfrmBrlndVewer::StartProgram(const QString& program, const QString& file, bool wait)
{
    const int error = TlpkgArch::RunCommand({program, file}, 1, wait);
    if (error == 0)
        return true;
    ShowErrorText(TlpkgArch::ShellErrorText(error));
    return false;
}

// Locks the document for the logged-on employee as the working file's owner, every other
// column as the archive holds it now; that row, as it was before the lock, goes to before.
// The archive's result; the cached document follows on success.
int TfrmBrlndVewer::LockDocument(TDOCUMENT& document, const QString& workingFile, TDOCUMENT& before)
{
    int result = 0;
    {
        BusyScope busy(cache_.Busy);
        TDbpack& dbpack = cache_.Dbpack();
        TDocumentList rows;
        {
            TDbpack::RightsSkipped noRights(dbpack);
            result = dbpack.GetDocument(rows, document.DOCID);
        }
        if (result == 0)
            result = TDbpack::kMissingRecord;
        if (result > 0) {
            const TDOCUMENT& row = *rows.front();
            before.CopyDocument(row);
            result =
                dbpack.UpdateDocument(cache_.CurrentEmployee.EMPID, row.DOCID, row.DOCFOLDID,
                                      row.DOCKINDID, row.DOCEXTNID, row.DOCCODELOCAL, workingFile,
                                      row.DOCLOCORDER, kLockedState, row.DOCSUCSORID);
        }
    }
    if (result < 0) {
        ShowErrorText(Tr(QStringLiteral("Document locking error")));
        return result;
    }
    FollowInCache(document, workingFile, kLockedState, cache_.CurrentEmployee.EMPID);
    return result;
}

// Writes the row back as it was before the lock; the archive's result. The cached document
// follows on success.
int TfrmBrlndVewer::ReleaseLock(TDOCUMENT& document, const TDOCUMENT& before)
{
    int result = 0;
    {
        BusyScope busy(cache_.Busy);
        TDocumentList rows;
        auto row = std::make_unique<TDOCUMENT>();
        row->CopyDocument(before);
        rows.push_back(std::move(row));
        result = cache_.Dbpack().WriteDocuments(TDbpack::kModeUpdate, rows);
    }
    if (result < 0) {
        cache_.Dbpack().ShowError(result);
        return result;
    }
    FollowInCache(document, before.DOCNAMELOCAL.str(), before.DOCLIFESTUS, before.DOCWHOID);
    return result;
}

void TfrmBrlndVewer::FollowInCache(TDOCUMENT& document, const QString& workingFile, int state,
                                   int holder)
{
    const auto follow = [&](TDOCUMENT& d) {
        d.DOCNAMELOCAL = workingFile;
        d.DOCLIFESTUS = state;
        d.DOCWHOID = holder;
    };
    follow(document);
    if (TDOCUMENT* cached = cache_.DocumentCache.FindById(document.DOCID);
        cached && cached != &document)
        follow(*cached);
}

// A working copy that the opened-documents list does not name is removed: the log-off would
// never ask about it. One the list names (the document was open as that file before) stays.
void TfrmBrlndVewer::RemoveUnopenedCopy(const TDOCUMENT& document, const QString& workingFile)
{
    const int index = DocumentIndexInStrings(cache_.OpenedDocuments, document.DOCID);
    if (index >= 0 && cache_.OpenedDocuments[size_t(index)].Text == workingFile)
        return;
    vardomel::RemoveOwnFile(workingFile);
}

void TfrmBrlndVewer::RecordOpenedDocument(const TDOCUMENT& document, const QString& workingFile)
{
    const int index = DocumentIndexInStrings(cache_.OpenedDocuments, document.DOCID);
    if (index >= 0)
        cache_.OpenedDocuments[size_t(index)].Text = workingFile;
    else
        cache_.OpenedDocuments.push_back({workingFile, {RecordKind::Document, document.DOCID}});
}

bool TfrmBrlndVewer::EditAsFile(int documentId)
{
    const TDOCUMENT* found = EditableDocument(documentId);
    if (!found)
        return false;
    TDOCUMENT document;
    document.CopyDocument(*found);
    QString extension = document.BodyExtension.str().trimmed();
    if (!extension.startsWith(u'.'))
        extension.prepend(u'.');
    const ShowKindChoice choice = FindShowKind(cache_.ShowTypeCache, cache_.HostName, extension);
    if (choice.EditorPath.trimmed().isEmpty()) {
        ShowErrorText(Tr(QStringLiteral("There is no editor for")) + kLineBreak +
                      QStringLiteral("*") + extension + Tr(QStringLiteral(" documents ")));
        return false;
    }
    const QString workingFile = WorkingFileFor(document, document.BodyExtension);
    if (!ConfirmWorkingFile(workingFile))
        return false;
    return StartEditing(document, choice.EditorPath, workingFile) == 1;
}

// The working copy first, then the lock, and only then the editor: no editor ever runs on a
// copy the archive does not know of. A failed lock starts nothing and removes the copy; a
// failed start releases the lock again. Either way the document is left as it was.
int TfrmBrlndVewer::StartEditing(TDOCUMENT& document, const QString& editorPath,
                                 const QString& workingFile, bool lockForEveryone)
{
    const int copied = package_.DownloadDocumentBody(document.DOCID, workingFile);
    if (copied < 0) {
        cache_.Dbpack().ShowError(copied);
        return 0;
    }
    const bool locks = lockForEveryone || LocksForCategory(cache_.CurrentEmployee.EMPMGR);
    TDOCUMENT beforeLock;
    if (locks && LockDocument(document, workingFile, beforeLock) < 0) {
        RemoveUnopenedCopy(document, workingFile);
        return 0;
    }
    if (!StartProgram(editorPath, workingFile, false)) {
        if (locks && ReleaseLock(document, beforeLock) < 0) {
            // Still locked as that file: the log-off must find the copy to release it.
            RecordOpenedDocument(document, workingFile);
            return 0;
        }
        RemoveUnopenedCopy(document, workingFile);
        return 0;
    }
    RecordOpenedDocument(document, workingFile);
    return 1;
}

std::vector<ShowTypeEntry> TfrmBrlndVewer::ListShowTypes(const TDOCUMENT& document, int mode)
{
    const TDOCUMENT* cached = cache_.DocumentCache.FindById(document.DOCID);
    return ShowTypeMenuEntries(cache_.ShowTypeCache, cache_.HostName, cached ? *cached : document,
                               BodyPart, mode);
}

void TfrmBrlndVewer::OpenAsShowType(int documentId, int part, int showTypeId, int mode)
{
    const TSHOWTYPE* registration = cache_.ShowTypeCache.FindById(showTypeId);
    if (!registration || cache_.CurrentDocument.DOCID != documentId)
        return;
    TDOCUMENT document;
    if (mode == 2) {
        // "Edit document with..." asks what "Edit document" asks: editing rights, a body,
        // and no lock of someone else.
        const RightsBits rights = DecodeRights(cache_.CurrentDocument.RightsCode);
        const int state = cache_.CurrentDocument.DOCLIFESTUS;
        if (rights[3] == 0 || (state != kOpenState && state != kLockedState))
            return;
        const TDOCUMENT* editable = EditableDocument(documentId);
        if (!editable)
            return;
        document.CopyDocument(*editable);
    } else {
        const TDOCUMENT* cached = cache_.DocumentCache.FindById(documentId);
        document.CopyDocument(cached ? *cached : cache_.CurrentDocument);
    }
    const ShowKindChoice choice = ShowKindOfType(document, *registration, mode, part);
    int kind = choice.Kind;
    if (kind == ShowExternalViewer || kind == ShowExternalEditor)
        kind = OpenExternal(document, BodyPart, choice.Program, kind, mode);
    else if (mode == 1 && (IsInternalKind(kind) || kind < 0))
        ShowInternal(document, part, kind);
}

int TfrmBrlndVewer::OpenExternal(TDOCUMENT& document, int part, const QString& program, int kind,
                                 int mode)
{
    (void)part; // the program always receives the body, named after the body's type
    QString file;
    if (mode == 2) {
        file = WorkingFileFor(document, document.BodyExtension);
        if (!ConfirmWorkingFile(file))
            return ShowNothing;
        return StartEditing(document, program, file, true) == 1 ? kind : ShowNothing;
    }
    file = QDir(aboutBox_.TempFolder)
               .filePath(QStringLiteral("ASHtmp") + SafeExtension(document.BodyExtension));
    if (!EnsureWorkingFolderOf(file))
        return ShowNothing;
    if (package_.DownloadDocumentBody(document.DOCID, file) < 0)
        return ShowNothing;
    return StartProgram(program, file, kind == ShowExternalViewer) ? kind : ShowNothing;
}
