#pragma once

#include "data/uClasses.h"

#include "platform/dataset/clientdataset.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <set>

class TdmFiles;
class TfrmLocData;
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

    // One unit of work. While at least one scope is open, SaveTable only marks tables dirty;
    // the outermost scope writes each dirty table once when it finishes, so the files hold
    // the state after the last completed operation. Scopes nest.
    class OperationScope
    {
    public:
        explicit OperationScope(TDbpack& pack);
        ~OperationScope(); // finishes the scope when Finish was not called
        OperationScope(const OperationScope&) = delete;
        OperationScope& operator=(const OperationScope&) = delete;

        // Ends the scope. The outermost scope writes the dirty tables: when a write fails,
        // a result of 0 or more becomes kSaveFailed (a negative result is kept), and the
        // failure stays readable through LastSaveError().
        int Finish(int result = 0);

    private:
        TDbpack& pack_;
        bool finished_ = false;
    };

    explicit TDbpack(TdmFiles& files);
    // The program's archive operations object: the body folder inside the table folder of
    // locData's file list, the product identity copied into the session holder, whose
    // settings are then read again under the final section name.
    TDbpack(TdmFiles& files, const TfrmLocData& locData, TAboutBox& aboutBox);

    // Shows the text of a result code in the shared message box as an error with Abort.
    void ShowError(int resultCode) const;
    virtual ~TDbpack();
    TDbpack(const TDbpack&) = delete;
    TDbpack& operator=(const TDbpack&) = delete;

    TdmFiles& Files() { return files_; }

    // ---- table files ----
    // Saves the table of a TableCode (code 4 with TEXTDOCS and TXTHUMBS, code 24 with
    // TEMPLBODIES) and moves the table and its views to their first row. Inside an operation
    // scope the write waits for the scope's end. Returns 0, also for a code that saves
    // nothing; kSaveFailed when an immediate write fails.
    int SaveTable(int tableCode);
    // Writes every table marked dirty now (long batches call this every few seconds).
    // Returns 0 or kSaveFailed; a table that failed stays dirty.
    int FlushDirtyTables();
    bool HasDirtyTables() const { return !dirtyFiles_.empty(); }
    // The text of the last failed write (names the file); empty when none failed.
    const QString& LastSaveError() const { return lastSaveError_; }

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
    int UpdateDocument(int who, int documentId, int folderId, int kindId, int extensionId,
                       const QString& code, const QString& name, int order, int lifeState,
                       int successorId);
    // The new template document's TEMPLBODIES row has size 0 and an empty extension; an
    // update keeps the size and extension its TEMPLBODIES row already holds.
    int NewTemplateDocument(int who, int folderId, int kindId, int extensionId,
                            const QString& code, const QString& name, int order, int lifeState,
                            int successorId);
    int UpdateTemplateDocument(int who, int templateDocumentId, int folderId, int kindId,
                               int extensionId, const QString& code, const QString& name,
                               int order, int lifeState, int successorId);
    // A login or password longer than its column gives kWrongParameters and writes nothing.
    int NewEmployee(int who, const QString& shortName, const QString& userName,
                    const QString& password, const QString& name, const QString& address,
                    const QString& phone, const QString& position, int category,
                    int departmentId);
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

    // What the one-row operations take from the session cache, which sets these when it is
    // created; the lists stay owned by the cache.
    const TOwnerList* OwnerCache = nullptr;
    const TTeamList* TeamCache = nullptr;
    const TShowTypeList* ShowTypeCache = nullptr;
    QString HostName;    // this machine's name; empty: the host name seam answers
    int BuildNumber = 5; // the program's build number, part of the pending-drop marker

    // ---- state, in declaration order ----
    QStringList ErrorTexts;     // "<code>=<text>" per archive error code
    int CurrentEmployee = -1;   // EMPID of the logged-on user
    QString BlobFolder;         // body files and the buffer file; ends in "/"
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
    // document (kind 2). Until the access-rights search exists every object reads as
    // owner-less: -1, -1 and code 200.
    void FillAccessRights(int objectId, int ownerKind, int& ownerHere, int& governingOwner,
                          int& rightsCode);
    // Size of a body file and the extension its body row registers; size 0 and no extension
    // when the file is missing or empty or has no row.
    BodyInfo ReadBody(const QString& bodyFile, const QString& bodyDataSet, const QString& keyColumn,
                      const QString& extensionColumn, int id);

    template <typename List, typename Reader>
    int SelectFiltered(int tableCode, const QString& filter, List& list, Reader reader);
    QString DataSetNameOfCode(int tableCode) const;
    void MarkDirty(int tableCode);
    bool WriteFile(int fileListPosition);

    TdmFiles& files_;
    int scopeDepth_ = 0;
    std::set<int> dirtyFiles_; // file list positions waiting for a write
    QString lastSaveError_;
};
