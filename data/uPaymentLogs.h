#pragma once

// The payment logs of the domains a user may see, as the payments windows load, merge and
// store them. The log of one domain lives in the body of its accounting document.

#include "data/uClasses.h"
#include "platform/dataset/table.h"

#include <QVector>

#include <memory>
#include <vector>

class TfrmArchParameters;
class TlpkgArch;

namespace vardomel {

struct DomainLog
{
    int domainId = -1;
    TDOCUMENT account; // the domain's accounting document
    std::unique_ptr<Table> log;
    // The stored body could not be read: the default log is shown instead, and nothing may
    // be written over the stored one.
    bool unreadable = false;
};

// Whether an employee of this category sees every domain and may change logs.
bool MaintainsPayments(int category);

// The short name the logs show for a domain: its DEPTSHRT, or "<Domain Name>".
QString PaymentDomainName(const TfrmArchParameters& cache, int domainId);

// A log read from a packet and put in start-date order; null when the packet is no log
// (not a packet, or a column of the log missing or of another type).
std::unique_ptr<Table> ReadPaymentLog(const QByteArray& packet);

// The logs of the visible domains (every domain for maintaining categories, else the domain
// numbered like the scope department), in ascending domain order.
std::vector<DomainLog> LoadDomainLogs(TfrmArchParameters& cache, TlpkgArch& package,
                                      int scopeDomainId);

// The columns of the payments grid: the log's columns with their texts' widths.
QVector<FieldDef> PaymentGridFields();
// Replaces the rows of grid by the rows of every log (fields copied by name).
void MergeDomainLogs(const std::vector<DomainLog>& logs, Table& grid);

// Whether a table read from a file is a saved payments grid: the log's columns, in order.
bool IsPaymentDataset(const Table& dataset);
// The rows of a saved payments grid in the grid's own columns.
std::unique_ptr<Table> PaymentGridOf(const Table& dataset);

// The result of the unreadable-log refusal of SavePaymentLog.
inline constexpr int kStoredLogUnreadable = -1;

struct PaymentSaveResult
{
    int result = 0;     // positive: saved; 0: nothing to store; negative: the failure
    bool shown = false; // the failure has been shown already
};

// Puts the log in order, writes the summary of the period covering day into the accounting
// document's columns (users, quota, balance rounded to whole units) and stores it, then
// stores the whole log as its body and reads it back. A log whose stored body could not be
// read is never saved. A failed read-back keeps the log as it was saved.
PaymentSaveResult SavePaymentLog(TfrmArchParameters& cache, TlpkgArch& package, DomainLog& domain,
                                 TDateTime day);

} // namespace vardomel
