#pragma once

#include "data/uBodyFiles.h"
#include "data/uClasses.h"

#include "platform/core/filecommit.h"
#include "platform/core/folderhandle.h"
#include "platform/dataset/clientdataset.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

class TdmFiles;
class TfrmLocData;
struct FolderLists;
class TAboutBox;

// The one object through which every archive operation runs. Operations return result
// codes (0 or more on success, minus an archive error code on failure); nothing thrown by
// the table layer crosses this boundary.
class TDbpack
{
public:
    // The number by which a table file is saved.
    enum TableCode
    {
        ARCHPARAMETERS_CODE = 1,
        ATTRIBUTES_CODE = 2,
        DEPTMENTS_CODE = 3,
        DOCUMENTS_CODE = 4, // with TEXTDOCS and TXTHUMBS
        EMPLOYEES_CODE = 5,
        FOLDERS_CODE = 6,
        OWNERS_CODE = 7,
        OWNERSHIPS_CODE = 8,
        STAMPATTRS_CODE = 9,
        SHOWTYPES_CODE = 10,
        TEAMS_CODE = 11,
        TEMPLDOCS_CODE = 24, // with TEMPLBODIES
        TEMPLATES_CODE = 26,
    };

    // "Other DB error": a table write that failed, or a table that could not be read.
    static constexpr int kOtherDbError = -27001;
    static constexpr int kSaveFailed = kOtherDbError;
    // The result of a call whose arguments do not fit ("Wrong parameter(s)").
    static constexpr int kWrongParameters = -27045;
    // "DB is buisy": a window or loader call refused while another runs.
    static constexpr int kBusy = -27101;
    // "Not connected": nobody is logged on, or the user logged off during a transfer.
    static constexpr int kNotConnected = -27146;

    // One unit of work. While at least one scope is open, SaveTable writes nothing; the
    // outermost scope decides the operation when it finishes. A success commits: every table
    // whose rows changed, the body files the operation copied and the removals it asked for
    // are put in place together (see vardomel::FileCommit), so the files hold the state after
    // the last completed operation, also across a crash. A failure, or a failed commit, rolls
    // back: nothing of the operation reaches the disk, the staged body files are removed, the
    // removals asked for are forgotten and the changed tables are read again from their files.
    // What FlushDirtyTables committed before stays. Scopes nest; an inner scope decides
    // nothing, whatever its result.
    class OperationScope
    {
    public:
        explicit OperationScope(TDbpack& pack);
        // A scope left without Finish (an exception passed through it) ends as a failure.
        ~OperationScope();
        OperationScope(const OperationScope&) = delete;
        OperationScope& operator=(const OperationScope&) = delete;

        // Ends the scope. The outermost scope commits a result of 0 or more (when the commit
        // fails, the result becomes kSaveFailed, readable through LastSaveError()) and rolls
        // back on a negative result, which is returned as it is.
        int Finish(int result = 0);
        // Ends the scope keeping the work whatever the result: for a negative result that is
        // an answer rather than a failure, or a batch that keeps the items it completed. The
        // outermost scope commits; a failed commit gives kSaveFailed.
        int FinishKeepingWork(int result);

    private:
        int End(int result, bool keepWork);

        TDbpack& pack_;
        bool finished_ = false;
    };

    explicit TDbpack(TdmFiles& files);
    // The program's archive operations object: the body folder inside the table folder of
    // locData's file list, the product identity copied into the session holder, whose
    // settings are then read again under the final section name.
    TDbpack(TdmFiles& files, const TfrmLocData& locData, TAboutBox& aboutBox);

    // Shows the text of a result code in the shared message box as an error with Abort; a
    // failed save adds what went wrong (the file and the reason). A failure noted with its own
    // text (a file and the reason, LastFileError) is shown as that text alone.
    void ShowError(int resultCode) const;
    virtual ~TDbpack();
    TDbpack(const TDbpack&) = delete;
    TDbpack& operator=(const TDbpack&) = delete;

    TdmFiles& Files() { return files_; }

    // ---- table files ----
    // Saves the table of a TableCode (code 4 with TEXTDOCS and TXTHUMBS, code 24 with
    // TEMPLBODIES) and moves the table and its views to their first row. Inside an operation
    // scope the write waits for the scope's end. Only tables whose rows changed are written.
    // Returns 0, also for a code that saves nothing; kSaveFailed when an immediate write fails.
    int SaveTable(int tableCode);
    // Commits now what the operation changed so far (long batches call this every few
    // seconds). Returns 0 or kSaveFailed; after a failure the changed tables hold what their
    // files hold again.
    int FlushDirtyTables();
    // Whether some table's rows differ from its file.
    bool HasDirtyTables() const;
    // In a journaled archive (TdmFiles::Journaled), writes the files of the tables the journal
    // holds changes of and removes the journal; the archive's files are then plain table files
    // again. Done when the archive is closed. Returns 0 or kSaveFailed.
    int WriteTableFiles();
    // The text of the failed save of the last operation (names the file and the system's
    // reason); empty when its save did not fail.
    const QString& LastSaveError() const { return lastSaveError_; }
    // The translated text a write refused since a failed rollback gives (the reason, and that
    // the program must be restarted).
    static QString WriteRefusalText();
    // Body files whose rows an operation has deleted: removed once the operation's commit is
    // decided (at the end of the outermost operation), kept when it fails.
    void RemoveFilesAfterSave(const QStringList& files);
    // A delete removes the bodies of the deleted rows with its commit, which for a large
    // folder takes long. While a list is given here, a delete that is an operation of its own
    // (not inside another) saves only the rows and appends those bodies to the list, for the
    // caller to remove with RemoveBodyFiles off the window's thread: a crash in between leaves
    // only body files that no row names. nullptr goes back to removing them in the commit.
    void CollectRemovedBodies(QStringList* bodies) { collectedBodies_ = bodies; }
    // Removes the files (each of the same few folders, opened once without following a link),
    // a missing one being no fault, then flushes those folders once. progress, when given, is
    // told after each file how many of all are done. Returns the number of files that could
    // not be removed.
    static int RemoveBodyFiles(const QStringList& files,
                               const std::function<void(int done, int total)>& progress = {});
    // A temporary file that replaces target as part of the operation's commit (flushed by the
    // commit when it is not yet); outside an operation it is committed at once. Returns 0 or
    // kSaveFailed.
    int
    ReplaceFileOnCommit(const QString& temporary, const QString& target,
                        vardomel::FileCommit::Flushed flushed = vardomel::FileCommit::Flushed::Yes);

    // Appends a record for every row of the code's table that passes the filter, and leaves
    // that table unfiltered on its first row. The code must be one whose records the list
    // holds; another code gives 0 and appends nothing. A filter that cannot be parsed gives
    // kWrongParameters.
    int SelectByFilter(int tableCode, const QString& filter, TArchParameterList& list);
    int SelectByFilter(int tableCode, const QString& filter, TAttributeList& list);
    int SelectByFilter(int tableCode, const QString& filter, TDeptmentList& list);
    int SelectByFilter(int tableCode, const QString& filter, TDocumentList& list);
    int SelectByFilter(int tableCode, const QString& filter, TEmployeeList& list);
    int SelectByFilter(int tableCode, const QString& filter, TFolderList& list);
    int SelectByFilter(int tableCode, const QString& filter, TOwnerList& list);
    int SelectByFilter(int tableCode, const QString& filter, TOwnershipList& list);
    int SelectByFilter(int tableCode, const QString& filter, TStampList& list);
    int SelectByFilter(int tableCode, const QString& filter, TShowTypeList& list);
    int SelectByFilter(int tableCode, const QString& filter, TTeamList& list);

    // ---- list readers: append a record per row the data set shows; return 0 ----
    int GetArchParameters(TArchParameterList& list);
    int GetDepartments(TDeptmentList& list);
    int GetEmployees(TEmployeeList& list);
    int GetShowTypes(TShowTypeList& list);
    int GetAttributes(vardomel::ClientDataSet& dataSet, TAttributeList& list); // ATRID >= 0
    int GetStamps(vardomel::ClientDataSet& dataSet, TStampList& list);
    int GetTeams(vardomel::ClientDataSet& dataSet, TTeamList& list);
    int GetOwners(vardomel::ClientDataSet& dataSet, TOwnerList& list);
    int GetOwnerships(vardomel::ClientDataSet& dataSet, TOwnershipList& list);
    int GetDocuments(vardomel::ClientDataSet& dataSet, TDocumentList& list);
    int GetFolders(vardomel::ClientDataSet& dataSet, TFolderList& list); // FOLDID > 0
    int GetTemplates(TFolderList& list);                                 // TEMPLID > 0
    int GetTemplateDocuments(TDocumentList& list);                       // TMDCID > 0

    // ==== access rights and reading folders (readers) ====
    // Object kinds of owner groups and team rows, and the results of the folder readers.
    static constexpr int kFolderObject = 1;
    static constexpr int kDocumentObject = 2;
    static constexpr int kNoMasterRecord = -27005;         // "Thereis no master record"
    static constexpr int kArchiveEmpty = -27024;           // "Archive is empty"
    static constexpr int kArchiveIntegrity = -27025;       // "Archive integrity problem"
    static constexpr int kNoRights = 200;                  // the rights code that permits nothing
    static constexpr int kMaxChainSteps = kMaxChainLength; // every walk up a chain stops here

    // The acting employee whose rights the row readers compute is CurrentEmployee (set by the
    // logon, -1 when nobody is logged on); the category is read from that employee's
    // EMPLOYEES row (EMPMGR) at each computation, so a changed category applies at once.
    int CurrentEmployeeCategory() const; // 0 when the employee has no row

    // The group on the object and the governing group of a folder (kind 1) or a document (any
    // other kind): 0, kMissingRecord or kNoMasterRecord; the outputs are WRIDs or -1.
    int FindOwners(int objectId, int kind, int& ownerHere, int& governingOwner);
    // The logged-on employee's rights code, 200 .. 231, on a folder (kind 1) or document
    // (kind 2) governed by the group governingOwner. Never fails: a missing row gives 200.
    int AccessRights(int objectId, int kind, int governingOwner);
    // The logged-on employee's rights on many documents, each code as AccessRights gives it:
    // what depends only on the governing group is worked out once per group. A document
    // takes its owner groups from its folder's record (read with its rights).
    class DocumentRights
    {
    public:
        explicit DocumentRights(TDbpack& pack);
        ~DocumentRights();
        DocumentRights(const DocumentRights&) = delete;
        DocumentRights& operator=(const DocumentRights&) = delete;
        // Sets OwnerHere, GoverningOwner and RightsCode of a document of the folder.
        void Fill(TDOCUMENT& document, const TFOLDER& folder);

    private:
        struct Groups;
        TDbpack& pack_;
        std::unique_ptr<Groups> groups_;
    };
    // While one is open, the body sizes the row readers of this pack take on this thread are
    // asked through one handle on the body folder: a read of thousands of documents does not
    // walk the folder's path for each. Each thread of a read opens its own, so that no other
    // thread ever sees it.
    class BodyFolderOpen
    {
    public:
        explicit BodyFolderOpen(const TDbpack& pack);
        ~BodyFolderOpen();
        BodyFolderOpen(const BodyFolderOpen&) = delete;
        BodyFolderOpen& operator=(const BodyFolderOpen&) = delete;

        // The handle open on this thread for pack, or null.
        static const BodyFiles::FolderHandle* On(const TDbpack& pack);

    private:
        BodyFiles::FolderHandle handle_;
        const TDbpack* savedPack_;
        const BodyFiles::FolderHandle* savedHandle_;
    };
    // Appends the visible folders among folderId's parent, folderId and its siblings, and
    // folderId's children (a missing folderId reads the smallest folder id instead), and sets
    // the library id: 0, kArchiveEmpty, or kArchiveIntegrity with libraryId -1.
    int GetFolderWithChildren(TFolderList& list, int folderId, int& libraryId);
    // The folder neighbourhood of GetFolderWithChildren with everything attached to the
    // visible folders and their documents, each row read once. On an error nothing is
    // appended to any list.
    int GetFolderTree(TFolderList& folders, TDocumentList& documents, TStampList& stamps,
                      TAttributeList& attributes, TOwnerList& owners, TTeamList& teams,
                      TOwnershipList& ownerships, int folderId, int& libraryId);
    // The same read with the folders appended to folders and what hangs on them merged into
    // attached (a record whose id a list holds takes the read's values, the others are
    // appended). The rows go in only once all of them are read: when the read fails, nothing
    // is put into any list.
    int GetFolderTreeMerged(TFolderList& folders, FolderLists attached, int folderId,
                            int& libraryId);
    // 1 and the record appended when the row exists, else 0.
    int GetDocument(TDocumentList& list, int documentId);
    int GetFolder(TFolderList& list, int folderId);
    // Template attributes (owner kinds 3 and 4) and template stamps (owner kind 3); the
    // employee id is not used.
    int GetTemplateAttributes(TAttributeList& list, int employeeId);
    int GetTemplateStamps(TStampList& list, int employeeId);
    // Documents of the folders 100 .. 199 (service plans and domains) and their attributes;
    // the number is not used.
    int GetSystemDocuments(TDocumentList& list, int unused);
    int GetSystemDocumentAttributes(TAttributeList& list, int unused);

    // While one of these lives, the folder and document row readers skip the rights
    // computation (OwnerHere and GoverningOwner -1, RightsCode 200). For readers that only
    // need ids, sizes or the rows to copy or delete. Scopes nest.
    class RightsSkipped
    {
    public:
        explicit RightsSkipped(TDbpack& pack) : pack_(pack) { ++pack_.rightsSkipDepth_; }
        ~RightsSkipped() { --pack_.rightsSkipDepth_; }
        RightsSkipped(const RightsSkipped&) = delete;
        RightsSkipped& operator=(const RightsSkipped&) = delete;

    private:
        TDbpack& pack_;
    };
    bool ComputesRights() const { return rightsSkipDepth_ == 0; }

private:
    int rightsSkipDepth_ = 0;
    int FolderLibraryId(int startFolder, int& libraryId);
    void AppendVisibleFolders(vardomel::ClientDataSet& dataSet, TFolderList& list);
    int GetFolderTree(TFolderList& folders, FolderLists attached, bool merged, int folderId,
                      int& libraryId);

public:
    // ==== end of access rights and reading folders ====

    // ---- row readers: a new record from the data set's current row; an initialised
    // record when the data set is past its last row ----
    std::unique_ptr<TATTRIBUTES> ReadAttributeRow(vardomel::ClientDataSet& dataSet);
    std::unique_ptr<TSTAMPATTRS> ReadStampRow(vardomel::ClientDataSet& dataSet);
    std::unique_ptr<TDOCUMENT> ReadDocumentRow(vardomel::ClientDataSet& dataSet);
    std::unique_ptr<TFOLDER> ReadFolderRow(vardomel::ClientDataSet& dataSet);
    std::unique_ptr<TFOLDER> ReadTemplateRow(vardomel::ClientDataSet& dataSet);
    std::unique_ptr<TDOCUMENT> ReadTemplateDocumentRow(vardomel::ClientDataSet& dataSet);
    std::unique_ptr<TARCHPARAMETERS> ReadArchParameterRow(vardomel::ClientDataSet& dataSet);
    std::unique_ptr<TDEPTMENT> ReadDeptmentRow(vardomel::ClientDataSet& dataSet);
    std::unique_ptr<TEMPLOYEE> ReadEmployeeRow(vardomel::ClientDataSet& dataSet);
    std::unique_ptr<TSHOWTYPE> ReadShowTypeRow(vardomel::ClientDataSet& dataSet);
    std::unique_ptr<TOWNERS> ReadOwnerRow(vardomel::ClientDataSet& dataSet);
    std::unique_ptr<TOWNERSHIPS> ReadOwnershipRow(vardomel::ClientDataSet& dataSet);
    std::unique_ptr<TTEAMS> ReadTeamRow(vardomel::ClientDataSet& dataSet);
    // The same from a table's slot, for reads that walk tables through their indexes. The
    // folder and document readers leave the rights to the caller (FillFolderRights,
    // DocumentRights).
    std::unique_ptr<TATTRIBUTES> ReadAttributeAt(const vardomel::Table& table, int slot);
    std::unique_ptr<TSTAMPATTRS> ReadStampAt(const vardomel::Table& table, int slot);
    std::unique_ptr<TTEAMS> ReadTeamAt(const vardomel::Table& table, int slot);
    std::unique_ptr<TOWNERS> ReadOwnerAt(const vardomel::Table& table, int slot);
    std::unique_ptr<TOWNERSHIPS> ReadOwnershipAt(const vardomel::Table& table, int slot);
    std::unique_ptr<TFOLDER> ReadFolderAt(const vardomel::Table& table, int slot);
    std::unique_ptr<TDOCUMENT> ReadDocumentAt(const vardomel::Table& table, int slot);
    // ReadDocumentAt with the rights ReadDocumentRow gives the document.
    std::unique_ptr<TDOCUMENT> ReadDocumentWithRightsAt(const vardomel::Table& table, int slot);
    // The size of a document's body and the extension its body row registers, as the document
    // readers cache them: 0 and no extension when there is no body.
    qint64 DocumentBodySize(int documentId, QString* extension);
    // The owner groups and rights code of a folder record, as the folder row reader sets them.
    void FillFolderRights(TFOLDER& folder);

    // ---- row writers and one-row operations ----

    // Writer modes.
    static constexpr int kModeUpdate = 1; // each record's row found by id; missing rows skipped
    static constexpr int kModeInsert = 2; // a new id, or (per table) the record's row updated
    // "Missing record": an Update whose record is not in the session cache.
    static constexpr int kMissingRecord = -27004;
    // "Quantity of libraries is too much": no library id or no parameter id is free.
    static constexpr int kTooManyLibraries = -27010;
    static constexpr int kLibraryCategory = 2;
    static constexpr int kPendingDropCategory = 1300;

    // The smallest and the largest value of an integer column over the rows the data set
    // shows, each 0 unless above 0. Rows whose value cannot be read as an integer are skipped.
    // The running values start as -1 and a running -1 is replaced by the next row's value
    // whatever it is, so rows 5, -1, 7 give 7 as the smallest.
    struct ColumnRange
    {
        int Smallest = 0;
        int Largest = 0;
    };
    ColumnRange ColumnMinMax(vardomel::ClientDataSet& table, const QString& column);
    // ColumnMinMax(...).Largest of an id column for the writers. The answer is remembered
    // with the table's change count, and NoteLargestId tells what a writer appended, so a
    // long run of inserts (a paste of many objects) does not scan the table for each one.
    int LargestId(vardomel::ClientDataSet& table, const QString& column);
    void NoteLargestId(vardomel::ClientDataSet& table, const QString& column, int largest);

    // Table writers. Each writes the records of the list in list order and saves the table
    // once when at least one row was written; returns that number of rows, kWrongParameters
    // for a mode other than 1 and 2, or a negative error code when the table layer or the
    // save failed. In mode 2 the records receive their new ids. Only the template-document
    // writer stores computed members: BodySize and BodyExtension into TEMPLBODIES.
    int WriteArchParameters(int mode, TArchParameterList& list); // keeps the caller's PARAID
    int WriteAttributes(int mode, TAttributeList& list);         // mode 2: always a new row
    int WriteDepartments(int mode, TDeptmentList& list);         // mode 2: always a new row
    int WriteDocuments(int mode, TDocumentList& list);
    int WriteEmployees(int mode, TEmployeeList& list);
    int WriteFolders(int mode, TFolderList& list); // a library keeps its own (positive) id
    int WriteOwners(int mode, TOwnerList& list);
    int WriteOwnerships(int mode, TOwnershipList& list);
    int WriteStamps(int mode, TStampList& list);
    int WriteShowTypes(int mode, TShowTypeList& list);
    int WriteTeams(int mode, TTeamList& list);
    int WriteTemplateDocuments(int mode, TDocumentList& list);
    int WriteTemplates(int mode, TFolderList& list);

    // One-row operations. The acting employee's EMPID comes first and is stamped, with
    // Clock::Now(), into the row's who and when columns (show types have none). New returns
    // the new id, Update the id it was given (also when no such row exists, in which case
    // nothing is written); both return a negative error code when the write failed.
    int NewAttribute(int who, int masterId, int masterKind, int groupPage, int pageOrder, int kind,
                     const QString& prefix, int intValue, double floatValue,
                     const QString& stringValue, vardomel::TDateTime dateValue,
                     const QString& suffix);
    int UpdateAttribute(int who, int attributeId, int masterId, int masterKind, int groupPage,
                        int pageOrder, int kind, const QString& prefix, int intValue,
                        double floatValue, const QString& stringValue,
                        vardomel::TDateTime dateValue, const QString& suffix);
    int NewDepartment(int who, int parentId, int managerId, const QString& shortName,
                      const QString& name);
    int UpdateDepartment(int who, int departmentId, int parentId, int managerId,
                         const QString& shortName, const QString& name);
    int NewDocument(int who, int folderId, int kindId, int extensionId, const QString& code,
                    const QString& name, int order, int lifeState, int successorId);
    // A NewDocument like each of sources (its kind, extension, code and name), all in one
    // write: 0 with the new ids in newIds, in sources' order, or a negative result code.
    int NewDocumentsLike(int who, int folderId, const TDocumentList& sources, int order,
                         int lifeState, std::vector<int>& newIds);
    int UpdateDocument(int who, int documentId, int folderId, int kindId, int extensionId,
                       const QString& code, const QString& name, int order, int lifeState,
                       int successorId);
    // The new template document's TEMPLBODIES row has size 0 and an empty extension; an
    // update keeps the size and extension its TEMPLBODIES row already holds.
    int NewTemplateDocument(int who, int folderId, int kindId, int extensionId, const QString& code,
                            const QString& name, int order, int lifeState, int successorId);
    int UpdateTemplateDocument(int who, int templateDocumentId, int folderId, int kindId,
                               int extensionId, const QString& code, const QString& name, int order,
                               int lifeState, int successorId);
    // A login or password longer than its column gives kWrongParameters and writes nothing.
    int NewEmployee(int who, const QString& shortName, const QString& userName,
                    const QString& password, const QString& name, const QString& address,
                    const QString& phone, const QString& position, int category, int departmentId);
    // Category 1300 with the pending-drop marker as password stores an employee without
    // login: category 0, empty login and password.
    int UpdateEmployee(int who, int employeeId, const QString& shortName, const QString& userName,
                       const QString& password, const QString& name, const QString& address,
                       const QString& phone, const QString& position, int category,
                       int departmentId);
    // Category 2 creates a library: the first free id from 12 to 99 and its parameter rows
    // (groups 5 and 6 and four field names); kTooManyLibraries when an id range is full.
    int NewFolder(int who, int masterId, int successorId, int lifeState, const QString& code,
                  const QString& name, const QString& par3, const QString& par4, int order,
                  int category);
    int UpdateFolder(int who, int folderId, int masterId, int successorId, int lifeState,
                     const QString& code, const QString& name, const QString& par3,
                     const QString& par4, int order, int category);
    // Note the argument order differs from NewFolder.
    int NewTemplate(int who, int masterId, int successorId, int lifeState, const QString& code,
                    const QString& name, int order, int category, const QString& par3,
                    const QString& par4);
    int UpdateTemplate(int who, int templateId, int masterId, int successorId, int lifeState,
                       const QString& code, const QString& name, int order, int category,
                       const QString& par3, const QString& par4);
    int NewOwner(int who, int masterFolderId, int ownerEmployeeId, const QString& name,
                 int othersFolderLevel, int membersFolderLevel, int othersDocumentLevel,
                 int membersDocumentLevel);
    // The group must be in OwnerCache (else kMissingRecord); WRMASTER comes from there.
    int UpdateOwner(int who, int ownerId, int ownerEmployeeId, const QString& name,
                    int othersFolderLevel, int membersFolderLevel, int othersDocumentLevel,
                    int membersDocumentLevel);
    int NewOwnership(int who, int memberEmployeeId, int ownerId);
    int NewStamp(int who, int masterId, int masterKind, int groupPage, int pageOrder, int labelId,
                 int valueId, int positionId, int functionId, int actorId,
                 vardomel::TDateTime dueDate, vardomel::TDateTime actionDate);
    int UpdateStamp(int who, int stampId, int masterId, int masterKind, int groupPage,
                    int pageOrder, int labelId, int valueId, int positionId, int functionId,
                    int actorId, vardomel::TDateTime dueDate, vardomel::TDateTime actionDate);
    int NewTeam(int who, int masterId, int masterKind, int employeeId, int folderLevel,
                int documentLevel);
    // The row must be in TeamCache (else kMissingRecord); object, kind and employee come
    // from there.
    int UpdateTeam(int who, int teamId, int folderLevel, int documentLevel);
    int NewShowType(int who, const QString& machine, int clientId, const QString& extension,
                    int kind, const QString& command, const QString& editor);
    // The entry must be in ShowTypeCache (else kMissingRecord); SHEXTENT comes from there and
    // SHMACHINE becomes this machine's name.
    int UpdateShowType(int who, int showTypeId, int clientId, int kind, const QString& command,
                       const QString& editor);

    // The pending-drop marker: a fixed word followed by the decimal build number, cut to the
    // password column. The word is also how a stored marker is recognised.
    static QString PendingDropWord();
    static QString PendingDropMarker(int buildNumber);
    // The pending-grant marker: a fixed word at the start of the password while a login is
    // being granted.
    static QString PendingGrantWord();

    // What the one-row operations take from the session cache, which sets these when it is
    // created; the lists stay owned by the cache.
    const TOwnerList* OwnerCache = nullptr;
    const TTeamList* TeamCache = nullptr;
    const TShowTypeList* ShowTypeCache = nullptr;
    QString HostName;    // this machine's name; empty: the host name seam answers
    int BuildNumber = 5; // the program's build number, part of the pending-drop marker

    // ======================== Body files and the buffer file ========================
    // Every copy writes a temporary file beside its target and renames it over the target
    // only when all bytes are on disk, so a failed copy leaves the old file as it was.
    // Sources are opened read-only. Results: the byte count, or minus an archive error code.

    // "Uploading BLOB error": a body of 2 GiB or more, which no size column can record.
    static constexpr int kBodyTooLarge = -27105;
    static constexpr qint64 kLargestBody = 0x7fffffff; // bytes
    // "Client error: BUFFER_TOBLOB": reading the source or writing the copy failed midway.
    static constexpr int kCopyFailed = -27127;
    // "Not connected": the progress observer stopped the copy (the user logged off).
    static constexpr int kCopyCancelled = -27146;
    static constexpr int kBufferMissing = -27107; // "Open BLOB for reading error"
    // A body file that is a symbolic link or a special file: never read ("Open BLOB for
    // reading error"); LastFileError() names it.
    static constexpr int kBodyNotPlainFile = -27107;
    static constexpr int kTargetNotWritable = -27008;
    static constexpr qint64 kCopyChunk = qint64(4) << 20;

    // Told after each chunk of a copy; answering false stops the copy (kCopyCancelled).
    class CopyProgress
    {
    public:
        virtual ~CopyProgress() = default;
        virtual bool Continue(qint64 copiedBytes, qint64 totalBytes) = 0;
    };

    QString BufferFilePath() const; // BlobFolder + "Buffr.blb"
    // For a save that put its own data in the buffer file on the way to a body and failed:
    // no copy of that data stays behind.
    void RemoveBufferFile() const;
    // The file the last body copy or size failed on and the system's reason (`Cannot write
    // "…": No space left on device`); empty when it did not fail. ShowError shows it for that
    // failure's result code. Each thread reads its own: a worker that runs operations (the
    // batch import) reads the failures noted on a worker, not the window's.
    QString LastFileError() const;
    // A copy that runs on a transfer worker does not touch LastFileError, which belongs to the
    // window's thread: it hands its file error back, and the window's thread takes it over
    // here once the transfer has ended (nothing changes when no worker reported one).
    void TakeFileErrorOfWorker();

    // Copies source onto target: kMissingRecord when the source is missing or unreadable,
    // kBodyNotPlainFile when a source in the body folder is a link or a special file,
    // kTargetNotWritable when the target cannot be created or replaced, kBodyTooLarge,
    // kCopyFailed, kCopyCancelled; after any of them but a cancel LastFileError names the
    // file and the reason. An empty source gives an empty target and 0. Inside an operation a
    // target in the body folder (not the buffer file) is put in place by the operation's
    // commit; from a source in the body folder it is then a second name of the source's file
    // (a hard link), where the file system makes one: every later change of a body replaces
    // its file, so the two never change together.
    int CopyBlobFile(const QString& source, const QString& target,
                     CopyProgress* progress = nullptr);
    // The buffer file's bytes become the stream's whole content (0 and an empty stream for
    // an empty buffer file); kBufferMissing when it is missing or unreadable, and the
    // stream is then left as it was.
    int BufferToStream(int who, QByteArray& target, CopyProgress* progress = nullptr);
    // Downloads: a body file onto the buffer file.
    int DocumentBodyToBuffer(int who, int documentId, CopyProgress* progress = nullptr);
    int ThumbnailToBuffer(int who, int documentId, CopyProgress* progress = nullptr);
    int PlainBlobToBuffer(int who, int id, CopyProgress* progress = nullptr);
    // Uploads: the buffer file onto a body file; after a successful copy the body's row in
    // TEXTDOCS, TXTHUMBS or TEMPLBODIES gets the byte count and the extension as given, and
    // its table is saved. A failed copy changes neither file nor row.
    int BufferToDocumentBody(int who, int documentId, const QString& extension);
    int BufferToThumbnail(int who, int documentId, const QString& extension);
    int BufferToTemplateBody(int who, int templateDocumentId, const QString& extension);
    int BufferToPlainBlob(int who, int id);
    // An upload from a disk file in one copy, without the buffer file. TransferBodyFile names
    // the body file of a transfer type (1 body, 2 thumbnail, 3 template body, 4 plain; empty
    // for another). StageBodyFile copies source into a new file beside bodyFile and flushes
    // it; it changes nothing of the archive, so a worker thread may run it while the busy
    // flag keeps other operations out (its file error is handed back: TakeFileErrorOfWorker),
    // and it gives the results of
    // CopyBlobFile, with the staged file's path in *staged after a success. StoreStagedBody
    // then puts the staged file in place of the body with the body's row, like
    // BufferToDocumentBody and its kin, in one commit; on failure the staged file is removed.
    // The buffer file is not touched.
    QString TransferBodyFile(int type, int id) const;
    int StageBodyFile(const QString& source, const QString& bodyFile, CopyProgress* progress,
                      QString* staged);
    int StoreStagedBody(int type, int id, const QString& extension, const QString& staged,
                        int size);
    // The same straight from a file on disk, in one copy.
    int FileToDocumentBody(int who, int documentId, const QString& source,
                           const QString& extension);
    int FileToThumbnail(int who, int documentId, const QString& source, const QString& extension);
    // runningTotal plus the bytes of the body and thumbnail files of every document (old
    // versions included) in the folder and the folders below it; each folder counted once.
    // kBodyNotPlainFile when one of them is a link or a special file.
    qint64 FolderBlobSize(int folderId, qint64 runningTotal = 0);
    // FolderBlobSize in two steps, so that the slow one can leave the window's thread:
    // FolderBodyFiles lists the files from the tables in memory (empty on a table fault, with
    // *failed set); MeasureBodyFiles sums their sizes and touches no archive state, so any
    // thread may run it; AcceptBodySizes takes its outcome back like FolderBlobSize answers.
    struct BodySizes
    {
        qint64 total = 0;
        QString refusedFile; // a link or a special file met on the way; the sum stopped there
    };
    QStringList FolderBodyFiles(int folderId, bool* failed);
    static BodySizes MeasureBodyFiles(const QStringList& files, qint64 runningTotal);
    qint64 AcceptBodySizes(const BodySizes& sizes);
    // ====================== End of body files and the buffer file ======================

    // ==== document versions, relocation and reordering ====
    // An old version: a DOCUMENTS row in this life state whose DOCSUCSORID is its current
    // document, kept in that document's folder. The document's attribute of the keep kind
    // (ATRINTG) says how many stay.
    static constexpr int kOldVersionState = 1546;
    static constexpr int kKeepVersionsKind = 991;
    // "The destination folder is a subfolder of the source."
    static constexpr int kDestinationInSource = -27046;
    // "Lbrary folder can not have documents": documents never go into folders 1 .. 100.
    static constexpr int kNoDocumentsHere = -27009;
    static constexpr int kLastSystemFolder = 100;
    // A one-place move whose object or parent is not in the session cache: positive, so
    // callers that report only negative results say nothing.
    static constexpr int kNotCached = 27004;

    // Turns the document's current row and body into a new old version (order: the largest
    // of its versions in its folder + 1, the body copied to the version's own file), then
    // deletes the oldest versions beyond the keep count, rows and files. Returns 0, or
    // kMissingRecord for a missing document, or the failed copy's code: a failed copy
    // leaves no version row or file and deletes nothing. The string is not used.
    int NewVersion(int who, int documentId, const QString& unused);
    // Index of the record with the highest DOCLOCORDER (the earliest among equals); -1 for
    // an empty list.
    static int NewestVersionIndex(const TDocumentList& list);
    // Frees that record, removes it from the list and returns its former index; -1 if none.
    static int DropNewestVersion(TDocumentList& list);

    // Gives a folder (kind 1) or document (kind 2) a new parent folder, appended after the
    // largest order there (old versions not counted, and they stay behind), stamping who
    // and now. kMissingRecord for a missing target or object or another kind;
    // kDestinationInSource when the target is the folder itself or below it (or its chain
    // cannot be walked to the top within kMaxChainSteps); kNoDocumentsHere for a document
    // moved into a folder numbered kLastSystemFolder or below.
    int Relocate(int who, int kind, int targetFolderId, int objectId);
    // Gives an attribute (kind 3) or stamp (kind 4) row a new owner: a folder (target kind 1)
    // or document (2). It keeps its page and is appended after the largest order on that
    // page; who and now are stamped. kMissingRecord for a missing owner or row or a kind
    // other than those.
    int RelocateAttributes(int who, int kind, int targetId, int targetKind, int rowId);

    // Moves a folder (or a document among the current documents of its folder) one place up
    // (direction < 0) or down (> 0) among its cached siblings: their cached orders are
    // renumbered 1..n in sorted order, the object swaps with its neighbour, and the order
    // column of the siblings' existing rows is written (nobody is stamped). Returns 0, also
    // when the object is first or last already (nothing written then), or kNotCached.
    // These take the session cache's lists explicitly...
    int MoveFolder(int unused, int folderId, int direction, TFolderList& folders);
    int MoveDocument(int unused, int documentId, int direction, const TFolderList& folders,
                     TDocumentList& documents);
    // ...and these the lists below, which the session cache sets when it is created (its
    // FolderCache and DocumentCache) and which stay owned by it; kNotCached while unset.
    int MoveFolder(int unused, int folderId, int direction);
    int MoveDocument(int unused, int documentId, int direction);
    TFolderList* SessionFolders = nullptr;
    TDocumentList* SessionDocuments = nullptr;

private:
    // Deletes old versions: their rows (with body, thumbnail, attribute, stamp and team rows)
    // now, and collects their body and thumbnail files for removal once the rows are saved.

public:
    // ==== end of document versions, relocation and reordering ====

    // ==== copying: copy-source loaders and paste ====
    // Object kinds: 1 folder, 2 document, 3 template, 4 template document. Archive objects
    // keep attributes on page 2 and stamps on page 3, template objects on pages 12 and 13.

    // candidateId when it is startId or on startId's parent chain (kind 1 folders, 3
    // templates), 1 when the chain ends without it; kArchiveIntegrity for a broken chain or
    // one longer than kMaxChainSteps, kWrongParameters for another kind.
    int IsAncestor(int startId, int candidateId, int kind);
    // The loaders replace what the lists held. A template document or template that is a
    // shortcut is read through its target; a missing target or a shortcut to a shortcut
    // gives kMissingRecord with nothing loaded. The body and thumbnail paths stay empty for
    // an object without them.
    int LoadDocumentCopySource(int documentId, TDOCUMENT& document, TAttributeList& attributes,
                               TStampList& stamps, QString& bodyFile, QString& thumbnailFile);
    // Append the attributes (an id of 0 or more) or the stamps of one page of an owner, in
    // the table's order, found through the owner column's index.
    void ReadOwnedAttributes(int ownerId, int ownerKind, int page, TAttributeList& attributes);
    void ReadOwnedStamps(int ownerId, int ownerKind, int page, TStampList& stamps);
    int LoadTemplateDocumentCopySource(int templateDocumentId, TDOCUMENT& document,
                                       TAttributeList& attributes, TStampList& stamps,
                                       QString& bodyFile);
    int LoadFolderCopySource(int folderId, TFOLDER& folder, TFolderList& subfolders,
                             TDocumentList& documents);
    int LoadTemplateCopySource(int templateId, TFOLDER& folder, TFolderList& subtemplates,
                               TDocumentList& templateDocuments);
    // Copies a document (source kind 2) or template document (4), with body, thumbnail,
    // attributes and stamps, into a folder (target kind 1) or template (3). Returns the new
    // id; 0 when the source cannot be loaded or the target kind is another; kMissingRecord
    // for a missing target; kNoDocumentsHere for a target numbered kLastSystemFolder or
    // below; a failed body or thumbnail copy gives its code, and so does a source body that
    // cannot be copied (kBodyNotPlainFile for a link or a special file), LastFileError naming
    // the file. A failed paste leaves nothing.
    int PasteDocuments(int who, int targetId, int targetKind, int order, int sourceId,
                       int sourceKind);
    // Copies a folder (1) or template (3) with everything below it, depth first; the copies
    // below the top one get order 999. Returns the new top id; 0 when the source cannot be
    // loaded; kMissingRecord; kDestinationInSource when the target is the source or below it.
    // A template reached again through a shortcut is skipped. The documents inside are pasted
    // as PasteDocuments pastes them, with its checks: a folder whose copy becomes a library
    // (category kLibraryCategory) and holds documents gives kNoDocumentsHere. All or nothing.
    int PasteFolders(int who, int targetId, int targetKind, int order, int sourceId,
                     int sourceKind);
    // Copies the attributes and stamps of one object (kinds 1..4) onto another as new rows;
    // from the template side onto an archive object those of the source's category template.
    // The stamp writer's result; 0 for a missing source; kMissingRecord for a missing target;
    // kWrongParameters onto the object itself.
    int PasteTemplate(int who, int sourceId, int sourceKind, int targetId, int targetKind);
    // Copies one attribute (clipboard kind 3) or stamp (4) row onto a folder (1) or document
    // (2) as a new row on page 2 or 3. 0, or kMissingRecord.
    int PasteAttributeOrStamp(int who, int clipboardKind, int targetId, int targetKind,
                              int sourceRowId);

    // What is wrong with one file for a copy: a result code and the text naming the file and
    // the reason; code 0 when nothing is.
    struct FileProblem
    {
        int code = 0;
        QString text;
    };

private:
    struct PasteTrail;
    struct PastePlan;
    // Before a copy: every file in paths is a readable plain file, or missing (no body); links
    // and special files are looked for first. 0, or the result the copy would fail with,
    // LastFileError() naming the file.
    int CheckBodiesToCopy(std::initializer_list<QString> paths);
    // CheckBodiesToCopy without noting what it finds: it may run on any thread.
    static FileProblem BodiesToCopyProblem(std::initializer_list<QString> paths);
    // Before a paste writes anything: every body file it would copy from the source (a
    // folder or template tree, kinds as the paste takes them) is a readable plain file, or
    // missing (no body). 0, or the result the paste would fail with, LastFileError() naming
    // the file. What the paste is to write is left in plan.
    int CheckPasteBodies(int sourceId, int sourceKind, PasteTrail& trail, PastePlan& plan);
    // A folder (kind 1) or template (kind 3) as a copy source; kMissingRecord for other kinds.
    int LoadTreeCopySource(int sourceId, int sourceKind, TFOLDER& folder, TFolderList& subfolders,
                           TDocumentList& documents);
    // The same for one document or template document (kinds 2 and 4).
    int CheckDocumentBodies(int sourceId, int sourceKind);
    // Pastes one document whose body files were checked before.
    int PasteOneDocument(int who, int targetId, int targetKind, int order, int sourceId,
                         int sourceKind);
    // The same with the source read already, and the body files it names (empty for none).
    int PasteLoadedDocument(int who, int targetId, int targetKind, int order, TDOCUMENT source,
                            int sourceKind, const QString& bodyFile, const QString& thumbnailFile);
    int PasteDocumentOfPlan(int who, int targetId, int targetKind, const TDOCUMENT& document,
                            int documentKind);
    // The body and thumbnail files a copy of a document reads: empty where it has none.
    void DocumentFilesToCopy(const TDOCUMENT& document, QString& bodyFile,
                             QString& thumbnailFile) const;
    int PasteFolderTree(int who, int targetId, int targetKind, int order, int sourceKind,
                        const PastePlan& plan);
    // The documents of a folder the check planned, pasted into its copy. From folder to
    // folder the documents' rows come first, then their bodies, then their attributes and
    // stamps, each table written once: the same rows, ids and files as pasting the documents
    // one after another.
    int PasteDocumentsOfPlan(int who, int targetId, int targetKind, int sourceKind,
                             const TDocumentList& documents);
    struct PastedDocument
    {
        const TDOCUMENT* source;
        int newId;
    };
    // A copy of a body or thumbnail into the body folder inside an operation, made ready
    // as a temporary file beside its target without touching anything else of the pack, so
    // that it may run on another thread while the operation's tables are written. Dropped
    // before it is claimed, its temporary file is removed.
    struct StagedCopy
    {
        // The row a copy's size and extension go to, once it is claimed.
        enum class Row
        {
            None,
            DocumentBody,
            Thumbnail,
            TemplateBody
        };
        StagedCopy(QString source, QString target, int newId = 0, Row row = Row::None,
                   QString extension = {});
        ~StagedCopy();
        StagedCopy(StagedCopy&& other) noexcept;
        StagedCopy& operator=(StagedCopy&&) = delete;

        QString source;
        QString target;
        // The pasted document the copy is for, and what its body row holds.
        int newId;
        Row row;
        QString extension;
        // Once staged: the bytes copied, or a negative result code with error naming the
        // file and the reason; the temporary file that holds the copy until it is claimed.
        bool staged = false;
        qint64 result = 0;
        QString error;
        QString temporary;
        vardomel::FileCommit::Flushed flushed = vardomel::FileCommit::Flushed::No;
        // Declared to the commit (DeclareCopiesInPlace): the copy may be made at the target's
        // own name, which then stands in temporary until it is claimed.
        bool inPlace = false;
    };
    // The buffer file's path and the body folder's, absolute and clean: what a copy's paths
    // are told apart by.
    struct BodyFolderPaths
    {
        QString buffer;
        QString folder;
    };
    BodyFolderPaths BodyFolderPathsNow() const;
    void StageCopyOnCommit(StagedCopy& copy, const BodyFolderPaths& paths,
                           CopyProgress* progress) const;
    // Stages a copy declared in place as a second name at its target (bodyFolder holds both):
    // false when it is to be staged as a temporary file after all (StageCopyOnCommit).
    bool StageCopyInPlace(StagedCopy& copy, const vardomel::FolderHandle& bodyFolder) const;
    // Hands a staged copy's file to the operation's commit: its byte count, or its failure
    // noted as CopyBlobFile notes it.
    int ClaimStagedCopy(StagedCopy& copy);
    // The copies of a pasted document's body and thumbnail (a template document's body when
    // it is not pasted into a folder), appended in that order.
    void AddCopiesOfPastedDocument(const TDOCUMENT& source, int newId, bool intoFolder,
                                   const QString& bodyFile, const QString& thumbnailFile,
                                   std::vector<StagedCopy>& copies) const;
    // The copies of the pasted documents' bodies and thumbnails, in the documents' order.
    std::vector<StagedCopy> BodyCopiesOf(const std::vector<PastedDocument>& pasted) const;
    // Stages the copies in their order, up to the first that fails.
    void StageCopies(std::vector<StagedCopy>& copies) const;
    // Declares to the commit the targets of the copies that can be second names of bodies
    // (the commit then renames none of them), and marks them so: 0, or kCopyFailed with
    // error naming the file and the reason. A commit that declared already leaves the copies
    // as they are. Touches no table and notes no failure: it runs beside the pages' writing.
    int DeclareCopiesInPlace(std::vector<StagedCopy>& copies, QString& error);
    // Claims the staged copies in their order with their rows: how many rows were written,
    // or the first failure.
    int ClaimBodyCopies(std::vector<StagedCopy>& copies);
    // ClaimBodyCopies of a folder's documents, their body table saved when rows were written.
    int SaveBodyCopies(std::vector<StagedCopy>& copies);
    // From this many copies on, a folder paste stages them beside the writing of its pages.
    static constexpr std::size_t kCopiesStagedAsideFrom = 256;
    // The attributes and stamps of the pasted documents, written to their copies.
    int WriteCopiedPagesOf(const std::vector<PastedDocument>& pasted);
    int CopyFilesOfPastedDocument(const TDOCUMENT& source, int newId, bool intoFolder,
                                  const QString& bodyFile, const QString& thumbnailFile);
    int CheckBodiesOfDocuments(const TDocumentList& documents);
    // The attributes and stamps PasteTemplate writes, appended to the lists as new rows of
    // the target: 0 (nothing appended for a missing source), or kMissingRecord for a missing
    // target.
    int CollectPagesToCopy(int sourceId, int sourceKind, int targetId, int targetKind,
                           TAttributeList& attributes, TStampList& stamps);
    // Writes them: the stamp writer's result, or the attribute writer's failure.
    int WriteCopiedPages(TAttributeList& attributes, TStampList& stamps);

public:
    // ==== end of copying ====

    // ==== deleting records ====
    // Every delete is one unit of work: the cascade collects the rows first, then deletes
    // them and saves each affected table once; body files are removed only after their rows
    // are written. Nothing records who deleted what: the acting employee is not used.
    static constexpr int kDependentObjects = -27003; // "There are dependent objects"
    static constexpr int kSystemObject = -27018;     // "System object can not be deleted."
    // "Group(cabinet/drawer) Manager can not be dismissed.": the employee manages an owner
    // group or holds an edit lock.
    static constexpr int kGroupManagerNotDismissed = -27022;
    static constexpr int kSystemUserCategory = 1307;
    static constexpr int kFirstOrdinaryDepartment = 100;
    // Record kinds of DeleteRecords: documents and folders name their table by kind.
    static constexpr int kDocumentRecord = 2;          // DOCUMENTS
    static constexpr int kTemplateDocumentRecord = 12; // TEMPLDOCS
    static constexpr int kFolderRecord = 1;            // FOLDERS
    static constexpr int kTemplateRecord = 11;         // TEMPLATES
    // Owner kinds of the cascades (and of attribute, stamp and team rows).
    static constexpr int kTemplateObject = 3;
    static constexpr int kTemplateDocumentObject = 4;

    // Deletes the row of each listed record (located by its id, the first row not yet
    // deleted). A document (kind 2) also takes its TEXTDOCS and TXTHUMBS rows and body and
    // thumbnail files, a template document (kind 12) its TEMPLBODIES row and body file, an
    // owner group its memberships. Documents of another kind, folders of a kind other than 1
    // and 11, and empty entries are skipped. Saves only tables that lost rows; returns 0.
    int DeleteRecords(int kind, const TArchParameterList& list);
    int DeleteRecords(int kind, const TAttributeList& list);
    int DeleteRecords(int kind, const TDeptmentList& list);
    int DeleteRecords(int kind, const TDocumentList& list);
    int DeleteRecords(int kind, const TEmployeeList& list);
    int DeleteRecords(int kind, const TFolderList& list);
    int DeleteRecords(int kind, const TOwnerList& list);
    int DeleteRecords(int kind, const TOwnershipList& list);
    int DeleteRecords(int kind, const TStampList& list);
    int DeleteRecords(int kind, const TShowTypeList& list);
    int DeleteRecords(int kind, const TTeamList& list);

    // A document (kind 2) with its team, attribute, stamp, body and thumbnail rows and files,
    // or a template document (kind 4) with its attribute, stamp and body rows, its body file
    // and, for a document template (1512), the shortcuts to it. Old versions stay in their
    // folder. A missing document deletes whatever rows and files carry its id; 0 or
    // kWrongParameters for another kind (nothing deleted). Plan 100, which every new domain's
    // profile copies, is never deleted: kTemplatePlanKept, which ShowError shows
    // as TemplatePlanRefusalText.
    int DeleteDocument(int who, int documentId, int kind);
    static constexpr int kTemplatePlanDocument = 100;
    static constexpr int kTemplatePlanKept = -1;
    static QString TemplatePlanRefusalText(const QString& planName);
    // A folder (kind 1) with its team rows, owner groups (and their memberships), documents
    // (old versions included), subfolders, attributes and stamps, and for a library or domain
    // its folder templates, indexes and document templates; or a template (kind 3) with what
    // its template kind holds. 0 or kWrongParameters.
    int DeleteFolder(int who, int folderId, int kind);
    // An employee with their team rows and memberships. kMissingRecord,
    // kSystemUserUnchangeable for the system user (category 1307), kGroupManagerNotDismissed
    // for a manager of an owner group or the holder of an edit lock (life state 1504 on a
    // folder or document).
    int DeleteEmployee(int who, int employeeId);
    // An owner group with its memberships; 0 also when it does not exist.
    int DeleteOwnerGroup(int who, int ownerId);
    // A department without employees and sub-departments: kSystemObject below id 100,
    // kDependentObjects while something depends on it, else 0 (also when it does not exist).
    int DeleteEmptyDepartment(int who, int departmentId);
    // One cached record's row: the record with that id in the given session cache list is
    // deleted as DeleteRecords deletes it (an owner group with its memberships); an id the
    // cache does not hold deletes nothing. The cache is not changed. Return 0.
    int DeleteAttribute(int unused, int attributeId, const TAttributeList& cache);
    int DeleteOwner(int unused, int ownerId, const TOwnerList& cache);
    int DeleteOwnership(int unused, int ownershipId, const TOwnershipList& cache);
    int DeleteShowType(int unused, int showTypeId, const TShowTypeList& cache);
    int DeleteStamp(int unused, int stampId, const TStampList& cache);
    int DeleteTeam(int unused, int teamId, const TTeamList& cache);

private:
    class DeletionPlan;
    // Runs collect(plan) (0 or a refusal code) and, when it agrees, the plan, inside one
    // operation scope; the plan's body files are removed with the commit (or handed to the
    // list of CollectRemovedBodies once the rows are saved).
    template <typename Collect> int RunDeletion(Collect collect);
    template <typename Record>
    int DeleteListed(int kind, const std::vector<const Record*>& records);

public:
    // ==== end of deleting records ====

    // ==== domains and archive parameters (administration program) ====
    static constexpr int kFirstDomain = 101;
    static constexpr int kLastDomain = 199;
    static constexpr int kDuplicatedDomainLogin = -27038; // "Duplicated USERNAME: ..."
    static constexpr int kTooManyDomains = -27039;        // "Total quantity of domane ..."
    static constexpr int kTooManyParameters = -27016;     // "Quantity of parameters is too much"

    // Creates domain d (the first number of 101 .. 199 that is neither a department nor an
    // employee id): its department below 11, its manager employee d of category 1301 whose
    // login and first password are the login upper-cased and trimmed, and its profile
    // document in folder d, copied from the plan document 100 or the default profile. The
    // password argument is not used. Returns d, kDuplicatedDomainLogin, kTooManyDomains,
    // kWrongParameters for a blank or over-long login; nothing is written on a refusal.
    int NEW_DOMAIN(int who, const QString& domainShortName, const QString& domainName,
                   const QString& managerShortName, const QString& login,
                   const QString& unusedPassword, const QString& managerName,
                   const QString& address, const QString& phone, const QString& position);
    // Deletes a department with its employees and sub-departments; for a domain also its
    // manager, its domain folders (with everything below them) and its accounting documents.
    // Everything is checked first: when one employee cannot be deleted (see DeleteEmployee;
    // owner groups and edit locks inside the domain's own folders do not count) nothing is
    // deleted and that refusal is returned. kSystemObject for the departments below 100.
    int DeleteDepartment(int who, int departmentId);
    // A new parameter of the group with the lowest free id of group x 100 + 1 .. 99: that
    // id, kTooManyParameters, or the writer's error.
    int AddParameter(int group, int value, const QString& name, const QString& comment, int icon);
    // The id, or the writer's error; a missing row is left alone.
    int UpdateParameter(int parameterId, int group, int value, const QString& name,
                        const QString& comment, int icon);
    // Deletes the row of the parameter the cache holds with that id (the cache is not
    // changed); an id the cache does not hold deletes nothing. 0, or a failed save's code.
    int DeleteParameter(int parameterId, const TArchParameterList& cache);
    // ==== end of domains and archive parameters ====

    // ---- logon, users and passwords ----

    // The one database name offered at logon.
    static inline const QString kDatabaseName = QStringLiteral("DesktopFiles");
    // Employees below this id are system users whose login cannot be set.
    static constexpr int kFirstOrdinaryEmployee = 100;
    static constexpr int kNotEnoughAuthority = -27002;     // "Not enough athority"
    static constexpr int kNameNotUnique = -27011;          // "Name is not unique"
    static constexpr int kSystemUserUnchangeable = -27013; // "System user can not be changed"

    // Clears aliases and puts the one database name into it; returns 0.
    int GetAliases(int flag, QStringList& aliases);
    // Logs off (SessionEmployee emptied too), then logs on the employee whose login equals
    // userName exactly (callers upper-case and trim it) and whose stored password equals
    // password when both are upper-cased and trimmed. A blank login, a row without login and
    // a category outside 1301 to 1308 never log on. Returns 0 whether or not the logon
    // succeeded (ClientLogin tells); kWrongParameters for a login or password longer than
    // its column; kOtherDbError when the employees cannot be read. Shows nothing.
    int LogOn(const QString& userName, const QString& password, const QString& databaseName);
    // The current employee (-1 after a failed logon); releaseTag receives the program's own
    // release tag (AboutBox()). The other arguments are neither read nor written.
    int ClientLogin(const QString& hostName, int versionNumber, int& reservedFirst,
                    int& reservedSecond, QString& releaseTag);
    // Sets Disconnected and empties the session texts; CurrentEmployee stays. Returns 0.
    int LogOff();
    // Logged off: the employee whose login is userName upper-cased and trimmed; logged on:
    // the current employee. The stored password must equal oldPassword trimmed exactly
    // (letter case counts); the new one is stored trimmed. Returns 0 when the password was
    // changed and saved; otherwise shows an error and returns -1: "Clent Error:
    // OrSession.LogOn" (translated) for an unknown user or wrong password, the archive error
    // text for a new password longer than its column or a failed save (the row then keeps its
    // old password). databaseName and output are not used.
    int ChangePassword(const QString& userName, const QString& oldPassword,
                       const QString& databaseName, const QString& newPassword, QString& output);
    // Gives employee employeeId the login userName upper-cased and trimmed, that same text as
    // password and category; stamps who and now. Requires SessionEmployee's category to be
    // 1301, 1305, 1307 or 1308. Returns employeeId, or kSystemUserUnchangeable (id below
    // 100), kNotEnoughAuthority, kWrongParameters (blank or over-long login), kNameNotUnique
    // (login of another employee), kMissingRecord, kOtherDbError (failed save; nothing changed).
    int CreateUser(int who, int employeeId, const QString& userName, int category);

    // The session cache's logged-on employee record, set by the cache when it is created and
    // owned by it: LogOn empties it, CreateUser takes the acting user's category from it.
    TEMPLOYEE* SessionEmployee = nullptr;

    // ---- state, in declaration order ----
    QStringList ErrorTexts;   // "<code>=<text>" per archive error code
    int CurrentEmployee = -1; // EMPID of the logged-on user
    QString BlobFolder;       // body files and the buffer file; ends in "/"
    // The archive's other folders the programs write in (settings, working copies, temporary
    // files): a file copied into one of them, as into BlobFolder, is written through the
    // folder opened without following a link in its place.
    QStringList OwnFolders;
    QString BufferFileName;     // "Buffr.blb"
    QString DocumentBodyPrefix; // "DNT"
    QString ThumbnailPrefix;    // "THB"
    QString TemplateBodyPrefix; // "SHL"
    QString PlainBodyPrefix;    // "STN"
    QString BodyFileExtension;  // ".blb"
    bool Disconnected = true;   // set while no user is logged on
    QString DatabaseName;
    QString Password;
    QString UserName;

private:
    struct BodyInfo
    {
        qint64 size = 0;
        QString extension;
    };

    // The owner groups and the logged-on employee's rights code of a folder (kind 1) or
    // document (kind 2): FindOwners, then AccessRights; -1, -1 and code 200 when FindOwners
    // fails or while a RightsSkipped scope is open.
    void FillAccessRights(int objectId, int ownerKind, int& ownerHere, int& governingOwner,
                          int& rightsCode);
    // Size of a body file (prefix and id in BlobFolder) and the extension its body row (in the
    // table file at bodyTable) registers; size 0 and no extension when the file is missing or
    // empty or has no row. The file is asked for only for a registered body.
    BodyInfo ReadBody(const char* prefix, int bodyTable, const char* keyColumn,
                      const char* extensionColumn, int id);
    qint64 OwnBodyFileSize(const char* prefix, int id) const;

    template <typename List, typename Reader>
    int SelectFiltered(int tableCode, const QString& filter, List& list, Reader reader);
    QString DataSetNameOfCode(int tableCode) const;
    bool InBodyFolder(const QString& path) const;
    bool InOwnFolder(const QString& path) const;
    // The folder of a file to write: one of the archive's own opened without following a link
    // in its place, any other (one the user chose) as it is named.
    vardomel::FolderHandle TargetFolderOf(const QString& path) const;
    // True, with LastFileError() naming it, for a body file that is a link or a special file.
    bool RefusedBodyFile(const QString& path);
    // Keeps text as the LastFileError of resultCode, which it returns.
    int NoteFileFailure(int resultCode, const QString& text);
    void ClearFileError();
    int CommitChanges();
    bool JournalWantsFolding();
    int CommitTableFiles();
    int CommitToJournal();
    int AfterCommit(vardomel::FileCommit::Result result, const QString& error,
                    const std::vector<int>& saved, void (TdmFiles::*markSaved)(int));
    bool PrepareFile(int fileListPosition);
    void RollBack();
    // Stops every further write until the program is restarted: memory or the disk can no
    // longer be trusted whole (a table that could not be read back, for the reason given).
    void RefuseWrites(const QString& reason);
    int RefusedCommit();

    struct LargestIdMemo
    {
        const vardomel::Table* table = nullptr;
        int field = -1;
        quint64 changes = 0;
        quint64 schema = 0;
        int largest = 0;
    };
    LargestIdMemo* FindLargestIdMemo(const vardomel::Table& table, int field);

    TdmFiles& files_;
    std::vector<LargestIdMemo> largestIds_;
    int scopeDepth_ = 0;
    QStringList* collectedBodies_ = nullptr; // see CollectRemovedBodies
    vardomel::FileCommit pendingFiles_;      // what the running operation puts in place
    QString lastSaveError_;
    QString lastFileError_;
    int lastFileErrorCode_ = 0; // the result code lastFileError_ explains
    struct FileFailure
    {
        int code = 0;
        QString text;
    };
    // The thread the operations run on; file errors noted on another one wait here.
    const std::thread::id windowThread_ = std::this_thread::get_id();
    mutable std::mutex workerFileErrorMutex_;
    std::optional<FileFailure> workerFileError_;
};
