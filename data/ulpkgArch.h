#pragma once

#include "data/uClasses.h"
#include "data/uDBpack.h"

#include <QString>
#include <QStringList>

#include <functional>

class QByteArray;
class TAboutBox;
class TDbpack;
class TfrmArchParameters;

// The seven lists a folder read fills, in the order the folder reader takes them.
struct FolderLists
{
    TFolderList& Folders;
    TDocumentList& Documents;
    TStampList& Stamps;
    TAttributeList& Attributes;
    TOwnerList& Owners;
    TTeamList& Teams;
    TOwnershipList& Ownerships;
};

// The archive package facade: what every window needs around the plain archive calls. It
// keeps the busy flag protocol of the session cache, passes the logged-on employee as the
// acting user, runs transfers through the transfer progress dialog, loads folders into the
// session caches, leads the log-off, and offers file and process utilities. One instance
// lives for the whole program; it holds no data of its own.
class TlpkgArch
{
public:
    // Transfer modes of the progress dialog.
    enum TransferMode
    {
        DiskFileToBuffer = 1,
        BufferToDiskFile = 2,
        StreamToBufferFile = 3,
        BufferFileToStream = 4,
    };

    // Body kinds of the transfer routines.
    enum BodyType
    {
        DocumentBody = 1,
        Thumbnail = 2,
        TemplateBody = 3, // UploadBody; DownloadBody takes 3 for body and thumbnail
        BodyAndThumbnail = 3,
        PlainBody = 4,
    };

    // What the transfer progress dialog is handed. Mode 1 and 2 use FileName; mode 3 reads
    // SourceStream into the buffer file; mode 4 makes TargetStream the buffer file's content.
    struct TransferRequest
    {
        int Mode = 0;
        QString FileName;
        const QByteArray* SourceStream = nullptr;
        QByteArray* TargetStream = nullptr;
        // Modes 2 and 4: copies a body into the buffer file first, on the transfer's own
        // thread; a result below FillBufferMinimum ends the transfer with that result.
        std::function<int(TDbpack::CopyProgress*)> FillBuffer;
        int FillBufferMinimum = 0;
        // Modes 1 and 2: when set, runs in place of the copy between FileName and the buffer
        // file (a transfer that copies straight between the disk file and a body).
        std::function<int(TDbpack::CopyProgress*)> CopyFile;
        // FillBuffer and then copy, for whoever runs the transfer; copy is not run when the
        // filling ended it.
        int FillThen(TDbpack::CopyProgress* progress, const std::function<int()>& copy) const;
    };
    // A disk file copied by FileToBody straight into a flushed file beside the body it is to
    // replace, until UploadBody puts it in place. Dropped before that, the file is removed.
    class StagedBody
    {
    public:
        StagedBody() = default;
        ~StagedBody();
        StagedBody(const StagedBody&) = delete;
        StagedBody& operator=(const StagedBody&) = delete;

        bool IsEmpty() const { return path_.isEmpty(); }
        void Discard();

    private:
        friend class TlpkgArch;
        QString path_;
        int type_ = 0;
        int id_ = -1;
        int size_ = 0;
    };

    // Shows the dialog modally, runs the copy (setting and clearing the busy flag around
    // it itself) and returns its result: bytes copied, 0 for an empty source, -27004 source
    // missing, -27008 target not writable, -27101 busy or not started, -27146 when the user
    // logged off from the dialog.
    using TransferDialog = std::function<int(const TransferRequest&)>;
    // Shows the opened-documents dialog modally; returns its modal result (1 OK: the
    // log-off is cancelled).
    using OpenedDocumentsDialog = std::function<int()>;

    // Empties the temporary folder of aboutBox ("Atmp") and creates it again, and attaches
    // itself to the session cache unless a facade is attached already.
    TlpkgArch(TfrmArchParameters& cache, TDbpack& dbpack, TAboutBox& aboutBox);
    ~TlpkgArch();
    TlpkgArch(const TlpkgArch&) = delete;
    TlpkgArch& operator=(const TlpkgArch&) = delete;

    // Installed by the windows; with none, a transfer returns -27101 and the log-off asks
    // nothing.
    TransferDialog RunTransferDialog;
    OpenedDocumentsDialog RunOpenedDocumentsDialog;

    // ---- lists ----
    // Empty the list first; a missing list gives 0.
    int GetDepartments(TDeptmentList* list);
    int GetEmployees(TEmployeeList* list);

    // ---- transfers through the progress dialog ----
    int FileToBuffer(const QString& fileName);
    int BufferToFile(const QString& fileName);
    int StreamToBuffer(const QByteArray* stream);
    int BufferToStream(QByteArray* stream);

    int DownloadToStream(int type, int id, QByteArray* stream);
    int DownloadDocumentBody(int id, const QString& fileName);
    int DownloadBody(int type, int id, const QString& bodyFile, const QString& thumbnailFile);
    int UploadBody(int id, const QString& extension, int type);
    // An upload from a disk file in one copy: FileToBody answers like FileToBuffer, copying
    // the file (in the progress dialog) into staged for the body of type and id instead of
    // into the buffer file; UploadBody then stores staged like the buffer file.
    int FileToBody(const QString& fileName, int type, int id, StagedBody& staged);
    int UploadBody(int id, const QString& extension, int type, StagedBody& staged);

    // ---- cache loading ----
    void LoadFolder(int folderId, FolderLists lists);
    void LoadSubtree(int folderId, FolderLists lists);
    void LoadSystemDocuments(TDocumentList& documents, TAttributeList& attributes);

    // ---- log-off ----
    void Disconnect();

    // ---- utilities ----
    // Size of the file at path; 0 when there is none.
    static qint64 FileSize(const QString& path);
    static QString ValidFileName(const QString& text);
    // Shortens a path for display by replacing leading directories with "..."; either path
    // delimiter is accepted. The file name is never shortened.
    static QString ShortenPath(const QString& path, int maximumLength);
    static QString ShellErrorText(int code, int table = 1);
    // Starts arguments[0] with the rest as its arguments, never through a shell. With wait
    // set, blocks until the program ends. Returns 0 only when the program really started;
    // otherwise 2 (not found), 5 (not executable) or 1 (any other start failure). The show
    // command has no meaning here and is ignored.
    static int RunCommand(const QStringList& arguments, int showCommand, bool wait);
    // Deletes a folder with everything in it. Symbolic links inside are removed as links,
    // never followed; a link given as the folder (with or without a trailing separator) is
    // left alone, and so is its target. Failures are silent; an empty path deletes nothing.
    static void DeleteFolderTree(const QString& folder);

private:
    bool Connected() const;
    int ActingUser() const;
    int RunTransfer(const TransferRequest& request);
    int DownloadPass(int type, int id, const QString& file);
    std::function<int(TDbpack::CopyProgress*)> BodyFiller(int type, int id);
    bool LargeBody(int type, int id) const;
    int RunDownload(int mode, int type, int id, const QString& fileName, QByteArray* stream,
                    int fillMinimum);
    int DownloadToFile(int type, int id, const QString& fileName, int minimum);
    int StoreBuffer(int id, const QString& extension, int type);
    int StoreUpload(int id, int type, const std::function<int()>& store);
    int KeepOldVersionFirst(int id);
    void LoadSubtreeOf(int folderId, FolderLists lists);

    TfrmArchParameters& cache_;
    TDbpack& dbpack_;
    TAboutBox& aboutBox_;
};
