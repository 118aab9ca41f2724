#pragma once

#include "data/uClasses.h"

#include "platform/dataset/clientdataset.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <set>

class TdmFiles;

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
