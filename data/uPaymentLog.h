#pragma once

// A domain's payment log: a small table of plan periods and payments kept as the XML body of
// the domain's accounting document. These routines define its columns, write the log a
// domain starts with, keep its rows in start-date order with their balances, and answer
// which period covers a day. Money is handled as whole cents, never as binary fractions.

#include "platform/core/datetime.h"
#include "platform/dataset/table.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace vardomel {

// The grid band a log column is shown in.
enum class PaymentBand
{
    Customer = 0,
    Plan = 1,
    Payment = 2,
    Administrator = 3,
};

// Fills names with the 24 column names of a payment log, in their stored order.
void PaymentFieldNames(QStringList& names);

struct PaymentFieldDescription
{
    QString packetType; // as written in a FIELD element, e.g. "string" WIDTH="30"; empty if unknown
    PaymentBand band = PaymentBand::Administrator;
    std::optional<FieldType> type; // none for a name that is not a log column
};
PaymentFieldDescription PaymentFieldInfo(const QStringList& names, const QString& name);

// The log a domain starts with: one row for domain domainId named domainName (written
// escaped), dates 1 January 2001, amounts 0, method "COD".
QString WritePaymentPacket(int domainId, const QString& domainName);

// Empties target and fills it with the rows of source in start-date order (ties in source
// order), numbering them domainId * 1000 + 1, + 2, ... and setting each row's current
// balance (TotalInvoice - AmountPaid) and the running balance. Source is emptied.
void RenumberPaymentLog(Table& source, Table& target);

struct PlanPeriod
{
    int users = 0;
    int quota = 0;
    qint64 balanceCents = 0; // BalanceYTD of the period
};
// The first row, in log order, whose period holds day; all zero when none does.
PlanPeriod FindPlanPeriod(const Table& log, TDateTime day);

// The last day of a plan period of months months that starts on start: the day before the
// start's day in the month months later. When that month lacks the start's day, the period
// ends on that month's last day.
QDate PlanEndDate(const QDate& start, int months);

// ---- money as whole cents ----
qint64 CentsFromMoney(double value); // rounded to the nearest cent
double MoneyFromCents(qint64 cents);
// Decimal text such as "40", "40.5", "-12.34" (point or comma); none when it is not one or
// has more than two decimals.
std::optional<qint64> ParseCents(const QString& text);
// Whole units rounded half away from zero, e.g. for the summary of a log.
qint64 RoundCentsToUnits(qint64 cents);

} // namespace vardomel
