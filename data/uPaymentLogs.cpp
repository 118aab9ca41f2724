/*
 * Loads, checks, merges and stores the per-domain payment logs. LoadDomainLogs walks the cached
 * system documents, takes the first accounting document of each visible domain and reads its body
 * through ReadPaymentLog. When the body is absent or unreadable, it falls back to the log
 * WritePaymentPacket builds. ReadPaymentLog checks the columns and moves the rows through
 * RenumberPaymentLog, so every log it returns is in start-date order with balances set.
 * MergeDomainLogs and PaymentGridOf copy rows into the grid by column name. SavePaymentLog writes
 * the period summary into the document row and the log as its body in one operation, then reads
 * the stored body back.
 */
#include "data/uPaymentLogs.h"

#include "data/uArchParameters.h"
#include "data/uCachedLookups.h"
#include "data/uDBpack.h"
#include "data/uPaymentLog.h"
#include "data/ulpkgArch.h"
#include "platform/dataset/tablecopy.h"

#include <QScopeGuard>

#include <algorithm>

namespace vardomel {

namespace {

constexpr int kAccountingKind = 301;
constexpr int kPlansFolder = 100;

// Only the first names.size() columns are checked, position by position, by name and by the type
// PaymentFieldInfo gives. Extra trailing columns are allowed. A table with fewer columns fails
// before the loop, so the loop never indexes past Fields().
bool HasLogColumns(const Table& table)
{
    QStringList names;
    PaymentFieldNames(names);
    if (table.Fields().size() < names.size())
        return false;
    for (int field = 0; field < names.size(); ++field) {
        const FieldDef& def = table.Fields()[field];
        if (def.name != names[field] || def.type != PaymentFieldInfo(names, def.name).type)
            return false;
    }
    return true;
}

// A source column is copied only when target has a column of the same name and the same type.
// Other target cells keep the new row's defaults. Each live source slot becomes one appended row,
// so rows already in target stay and the new ones follow in slot order.
void CopyRowsByName(const Table& source, Table& target)
{
    std::vector<std::pair<int, int>> pairs; // source field -> target field
    for (int field = 0; field < source.Fields().size(); ++field) {
        const int targetField = target.FieldIndex(source.Fields()[field].name);
        if (targetField >= 0 && target.Fields()[targetField].type == source.Fields()[field].type)
            pairs.emplace_back(field, targetField);
    }
    for (int slot = source.NextLiveSlot(0); slot < source.SlotCount();
         slot = source.NextLiveSlot(slot + 1)) {
        const int row = target.AppendRow();
        for (const auto& [from, to] : pairs)
            CopyCell(source, slot, from, target, row, to);
    }
}

DomainLog LoadDomainLog(TlpkgArch& package, const TDOCUMENT& account, const QString& name)
{
    DomainLog domain;
    domain.domainId = account.DOCFOLDID;
    domain.account.CopyDocument(account);
    if (account.BodySize >= 1) {
        QByteArray stream;
        if (package.DownloadToStream(TlpkgArch::DocumentBody, account.DOCID, &stream) > 0 &&
            !stream.isEmpty()) {
            domain.log = ReadPaymentLog(stream);
            // unreadable is raised only when a non-empty body was downloaded and failed to read. A
            // document with no body, or a download giving nothing, gets the default log with
            // unreadable left false.
            domain.unreadable = !domain.log;
        }
    }
    // The default log carries the domain's id and name and goes through the same ReadPaymentLog as
    // a stored body.
    if (!domain.log)
        domain.log = ReadPaymentLog(WritePaymentPacket(domain.domainId, name).toUtf8());
    return domain;
}

} // namespace

bool MaintainsPayments(int category)
{
    return category == 1307 || category == 1308;
}

QString PaymentDomainName(const TfrmArchParameters& cache, int domainId)
{
    const TDEPTMENT* department = cache.DepartmentCache.FindById(domainId);
    return department ? department->DEPTSHRT.str() : QStringLiteral("<Domain Name>");
}

std::unique_ptr<Table> ReadPaymentLog(const QByteArray& packet)
{
    Table scratch;
    QString error;
    if (!scratch.LoadFromBytes(packet, QStringLiteral("payment log"), &error) ||
        !HasLogColumns(scratch))
        return nullptr;
    // The new table takes scratch's columns, trailing extras included. RenumberPaymentLog then
    // empties scratch into it.
    auto log = std::make_unique<Table>(scratch.Fields());
    RenumberPaymentLog(scratch, *log);
    return log;
}

std::vector<DomainLog> LoadDomainLogs(TfrmArchParameters& cache, TlpkgArch& package,
                                      int scopeDomainId)
{
    // An employee of a maintaining category gets every domain. Anyone else gets only the domain
    // whose id equals scopeDomainId.
    const bool everyDomain = MaintainsPayments(cache.CurrentEmployee.EMPMGR);
    std::vector<DomainLog> logs;
    for (const auto& document : cache.SystemDocumentCache) {
        const int folder = document->DOCFOLDID;
        if (document->DOCKINDID != kAccountingKind || folder == kPlansFolder)
            continue;
        if (!everyDomain && folder != scopeDomainId)
            continue;
        // Which document counts as first follows the cache's order, not the document id.
        if (std::any_of(logs.begin(), logs.end(),
                        [folder](const DomainLog& log) { return log.domainId == folder; }))
            continue; // the first accounting document of a domain holds its log
        logs.push_back(LoadDomainLog(package, *document, PaymentDomainName(cache, folder)));
    }
    // Domain ids are unique after the duplicate check, so the unstable sort still gives one fixed
    // order.
    std::sort(logs.begin(), logs.end(),
              [](const DomainLog& a, const DomainLog& b) { return a.domainId < b.domainId; });
    return logs;
}

QVector<FieldDef> PaymentGridFields()
{
    // Built from the default packet for domain 0 with an empty name. Each field's kept member is
    // then reset to its default.
    auto log = ReadPaymentLog(WritePaymentPacket(0, QString()).toUtf8());
    QVector<FieldDef> fields = log->Fields();
    for (FieldDef& field : fields)
        field.kept = {};
    return fields;
}

void MergeDomainLogs(const std::vector<DomainLog>& logs, Table& grid)
{
    // After clearing, rows are appended log by log in the order of logs, which is ascending domain
    // order when they come from LoadDomainLogs.
    grid.Clear();
    for (const DomainLog& domain : logs)
        CopyRowsByName(*domain.log, grid);
}

bool IsPaymentDataset(const Table& dataset)
{
    return HasLogColumns(dataset);
}

std::unique_ptr<Table> PaymentGridOf(const Table& dataset)
{
    // Dataset columns that the grid lacks, or that have another type, are dropped.
    auto grid = std::make_unique<Table>(PaymentGridFields());
    CopyRowsByName(dataset, *grid);
    return grid;
}

PaymentSaveResult SavePaymentLog(TfrmArchParameters& cache, TlpkgArch& package, DomainLog& domain,
                                 TDateTime day)
{
    // The refusal comes before anything is written, so the stored body is left as it was.
    if (domain.unreadable)
        return {kStoredLogUnreadable, false};
    // The round trip through bytes re-sorts and renumbers rows edited since loading. If the reread
    // fails, the log is kept as edited.
    if (auto ordered = ReadPaymentLog(domain.log->SaveToBytes()))
        domain.log = std::move(ordered);

    const PlanPeriod period = FindPlanPeriod(*domain.log, day);
    TDOCUMENT& account = domain.account;
    // With no covering period, the balance is 0. RoundCentsToUnits rounds half away from zero,
    // e.g. 1250 cents gives "13" and -1250 gives "-13".
    const QString balance = QString::number(RoundCentsToUnits(period.balanceCents));
    // The summary and the body are stored together: a failed body leaves the summary as it was.
    TDbpack::OperationScope operation(cache.Dbpack());
    int result = 0;
    {
        BusyScope busy(cache.Busy);
        result = cache.Dbpack().UpdateDocument(
            cache.CurrentEmployee.EMPID, account.DOCID, account.DOCFOLDID, account.DOCKINDID,
            period.quota, account.DOCCODELOCAL.str(), balance, account.DOCLOCORDER,
            account.DOCLIFESTUS, period.users);
    }
    if (result < 0)
        return {operation.Finish(result), false};

    const QByteArray packet = domain.log->SaveToBytes();
    bool logStored = false;
    // The guard runs on every return below and removes the buffer file unless logStored was set
    // after a successful Finish.
    const auto keepNoBuffer = qScopeGuard([&] {
        if (!logStored)
            cache.Dbpack().RemoveBufferFile();
    });
    result = package.StreamToBuffer(&packet);
    if (result <= 0) // no body to store: the summary is not kept either
        return {operation.Finish(result < 0 ? result : TDbpack::kOtherDbError), false};
    result = package.UploadBody(account.DOCID, QStringLiteral("XML"), TlpkgArch::DocumentBody);
    if (result < 0)
        return {operation.Finish(result), true}; // the upload has shown its error
    if (const int saved = operation.Finish(result); saved < 0)
        return {saved, false};
    logStored = true;
    // The record gets the same values UpdateDocument was given, and only after the operation
    // finished without error.
    account.DOCEXTNID = period.quota;
    account.DOCSUCSORID = period.users;
    account.DOCNAMELOCAL = balance;
    account.BodySize = packet.size();
    // The cached copy is what the next payments window reads the log by.
    if (TDOCUMENT* cached = cache.SystemDocumentCache.FindById(account.DOCID))
        cached->CopyDocument(account);
    QByteArray stored;
    // If the download or the reread fails, the log stays as saved. The result is 1 either way.
    if (package.DownloadToStream(TlpkgArch::DocumentBody, account.DOCID, &stored) > 0)
        if (auto reread = ReadPaymentLog(stored))
            domain.log = std::move(reread);
    return {1, false};
}

} // namespace vardomel
