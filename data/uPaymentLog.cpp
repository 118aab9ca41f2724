#include "data/uPaymentLog.h"

#include "data/uXmlAttribute.h"
#include "platform/dataset/tablecopy.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

namespace vardomel {

namespace {

struct PaymentColumn
{
    const char* name;
    const char* packetType;
    PaymentBand band;
    FieldType type;
};

constexpr std::array<PaymentColumn, 24> kColumns{{
    {"RecordNo", R"("i4")", PaymentBand::Administrator, FieldType::Integer},
    {"CustNo", R"("i4")", PaymentBand::Customer, FieldType::Integer},
    {"DomainID", R"("i4")", PaymentBand::Customer, FieldType::Integer},
    {"DomainName", R"("string" WIDTH="30")", PaymentBand::Customer, FieldType::Text},
    {"InvoiceDate", R"("date")", PaymentBand::Plan, FieldType::Date},
    {"StartDate", R"("date")", PaymentBand::Plan, FieldType::Date},
    {"UsersCnt", R"("i4")", PaymentBand::Plan, FieldType::Integer},
    {"Quota", R"("i4")", PaymentBand::Plan, FieldType::Integer},
    {"Monthes", R"("i4")", PaymentBand::Plan, FieldType::Integer},
    {"EndDate", R"("date")", PaymentBand::Plan, FieldType::Date},
    {"MonthRate", R"("r8" SUBTYPE="Money")", PaymentBand::Plan, FieldType::Float},
    {"RegularTotal", R"("r8" SUBTYPE="Money")", PaymentBand::Plan, FieldType::Float},
    {"Discount", R"("r8" SUBTYPE="Money")", PaymentBand::Plan, FieldType::Float},
    {"TotalInvoice", R"("r8" SUBTYPE="Money")", PaymentBand::Plan, FieldType::Float},
    {"PaymentDue", R"("date")", PaymentBand::Plan, FieldType::Date},
    {"TransactionID", R"("string" WIDTH="20")", PaymentBand::Payment, FieldType::Text},
    {"PayDate", R"("date")", PaymentBand::Payment, FieldType::Date},
    {"PaymentMethod", R"("string" WIDTH="7")", PaymentBand::Payment, FieldType::Text},
    {"AmountPaid", R"("r8" SUBTYPE="Money")", PaymentBand::Payment, FieldType::Float},
    {"BalanceCurrent", R"("r8" SUBTYPE="Money")", PaymentBand::Payment, FieldType::Float},
    {"BalanceYTD", R"("r8" SUBTYPE="Money")", PaymentBand::Payment, FieldType::Float},
    {"UserID", R"("i4")", PaymentBand::Administrator, FieldType::Integer},
    {"UserName", R"("string" WIDTH="32")", PaymentBand::Administrator, FieldType::Text},
    {"RecordDate", R"("dateTime")", PaymentBand::Administrator, FieldType::DateTime},
}};

QString DefaultRowValue(const QString& field, int domainId, const QString& domainName)
{
    if (field == "RecordNo")
        return QString::number(domainId * 1000 + 1);
    if (field == "CustNo")
        return QStringLiteral("101");
    if (field == "DomainID")
        return QString::number(domainId);
    if (field == "DomainName")
        return EscapeXmlAttribute(domainName);
    if (field.endsWith("Date") || field == "PaymentDue")
        return QStringLiteral("20010101");
    if (field == "TransactionID" || field == "UserID")
        return QStringLiteral("-1");
    if (field == "PaymentMethod")
        return QStringLiteral("COD");
    if (field == "UserName")
        return QStringLiteral("&lt;User Name&gt;");
    return QStringLiteral("0");
}

// Copies the cells of one row by position, as long as the column types agree.
void CopyRowByPosition(const Table& source, int slot, Table& target, int row)
{
    const int count = std::min(source.Fields().size(), target.Fields().size());
    for (int field = 0; field < count; ++field) {
        if (source.Fields()[field].type != target.Fields()[field].type)
            break;
        CopyCell(source, slot, field, target, row, field);
    }
}

qint64 Cents(const Table& table, int slot, int field)
{
    return CentsFromMoney(table.AsFloat(slot, field));
}

int EarliestStart(const Table& table, int startField)
{
    int best = -1;
    for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
         slot = table.NextLiveSlot(slot + 1))
        if (best < 0 || table.AsDateTime(slot, startField) < table.AsDateTime(best, startField))
            best = slot;
    return best;
}

} // namespace

void PaymentFieldNames(QStringList& names)
{
    names.clear();
    for (const PaymentColumn& column : kColumns)
        names.append(QString::fromLatin1(column.name));
}

PaymentFieldDescription PaymentFieldInfo(const QStringList& names, const QString& name)
{
    const int index = names.indexOf(name);
    if (index < 0 || index >= int(kColumns.size()))
        return {};
    const PaymentColumn& column = kColumns[index];
    return {QString::fromLatin1(column.packetType), column.band, column.type};
}

QString WritePaymentPacket(int domainId, const QString& domainName)
{
    QString packet = QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>"
                                    "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>");
    QStringList row;
    for (const PaymentColumn& column : kColumns) {
        packet += QStringLiteral("<FIELD attrname=\"%1\" fieldtype=%2/>")
                      .arg(QLatin1String(column.name), QLatin1String(column.packetType));
        const QString name = QString::fromLatin1(column.name);
        row.append(name + "=\"" + DefaultRowValue(name, domainId, domainName) + '"');
    }
    packet += QStringLiteral("</FIELDS><PARAMS DEFAULT_ORDER=\"1\" PRIMARY_KEY=\"1\" "
                             "LCID=\"1033\"/></METADATA><ROWDATA>");
    packet += "<ROW " + row.join(' ') + "/>";
    packet += QStringLiteral("</ROWDATA></DATAPACKET>");
    return packet;
}

void RenumberPaymentLog(Table& source, Table& target)
{
    target.Clear();
    const int first = source.NextLiveSlot(0);
    if (first >= source.SlotCount())
        return;
    const int domainId = source.AsInteger(first, source.RequireField(u"DomainID"));
    const int startField = source.RequireField(u"StartDate");
    const int totalField = source.RequireField(u"TotalInvoice");
    const int paidField = source.RequireField(u"AmountPaid");
    const int recordNo = target.RequireField(u"RecordNo");
    const int current = target.RequireField(u"BalanceCurrent");
    const int running = target.RequireField(u"BalanceYTD");
    qint64 runningCents = 0;
    for (int count = 1, slot = EarliestStart(source, startField); slot >= 0;
         ++count, slot = EarliestStart(source, startField)) {
        const qint64 balance = Cents(source, slot, totalField) - Cents(source, slot, paidField);
        runningCents += balance;
        const int row = target.AppendRow();
        CopyRowByPosition(source, slot, target, row);
        target.SetInteger(row, recordNo, domainId * 1000 + count);
        target.SetFloat(row, current, MoneyFromCents(balance));
        target.SetFloat(row, running, MoneyFromCents(runningCents));
        source.DeleteRow(slot);
    }
}

PlanPeriod FindPlanPeriod(const Table& log, TDateTime day)
{
    const int start = log.RequireField(u"StartDate");
    const int end = log.RequireField(u"EndDate");
    for (int slot = log.NextLiveSlot(0); slot < log.SlotCount(); slot = log.NextLiveSlot(slot + 1))
        if (log.AsDateTime(slot, start) <= day && day <= log.AsDateTime(slot, end))
            return {log.AsInteger(slot, log.RequireField(u"UsersCnt")),
                    log.AsInteger(slot, log.RequireField(u"Quota")),
                    Cents(log, slot, log.RequireField(u"BalanceYTD"))};
    return {};
}

QDate PlanEndDate(const QDate& start, int months)
{
    const int monthIndex = start.month() - 1 + months;
    const int year = start.year() + monthIndex / 12;
    const QDate endMonth(year, monthIndex % 12 + 1, 1);
    if (start.day() > endMonth.daysInMonth())
        return QDate(year, endMonth.month(), endMonth.daysInMonth());
    return QDate(year, endMonth.month(), start.day()).addDays(-1);
}

qint64 CentsFromMoney(double value)
{
    return std::llround(value * 100.0);
}

double MoneyFromCents(qint64 cents)
{
    return double(cents) / 100.0;
}

std::optional<qint64> ParseCents(const QString& text)
{
    static const QRegularExpression money(
        QStringLiteral(R"(^\s*([-+]?)(\d{1,12})(?:[.,](\d{0,2}))?\s*$)"));
    const QRegularExpressionMatch match = money.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 units = match.captured(2).toLongLong();
    const qint64 cents = match.captured(3).leftJustified(2, '0').toLongLong();
    const qint64 value = units * 100 + cents;
    return match.captured(1) == "-" ? -value : value;
}

qint64 RoundCentsToUnits(qint64 cents)
{
    return cents >= 0 ? (cents + 50) / 100 : -((-cents + 50) / 100);
}

} // namespace vardomel
