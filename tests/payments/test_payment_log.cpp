/*
 * Tests the payment log helpers: the field list with each field's type and band, renumbering a log
 * into start order with running balances, finding the period that holds a day, plan end dates, and
 * money parsing and rounding. Each log loads the packet written for domain 5 and then has its rows
 * replaced, so every test table has the fields of a real log. FindPlanPeriod is checked on a log
 * that RenumberPaymentLog has filled.
 */
#include "data/uPaymentLog.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vardomel;

namespace {

std::unique_ptr<Table> DefaultLog(int domainId)
{
    auto table = std::make_unique<Table>();
    QString error;
    // EXPECT rather than ASSERT, so a failed load is reported and the table is still returned for
    // the caller to inspect.
    EXPECT_TRUE(table->LoadFromBytes(WritePaymentPacket(domainId, "Dom").toUtf8(), "log", &error));
    return table;
}

struct Period
{
    QDate start;
    QDate end;
    int users;
    double total;
    double paid;
};

// A log of domain 5 whose rows are the given periods, in the given order.
std::unique_ptr<Table> LogOf(const std::vector<Period>& periods)
{
    auto log = DefaultLog(5);
    // Clear drops the rows the packet brought, so the log holds exactly the given periods, in the
    // given order.
    log->Clear();
    for (const Period& period : periods) {
        const int row = log->AppendRow();
        log->SetInteger(row, log->FieldIndex(u"DomainID"), 5);
        log->SetDateTime(row, log->FieldIndex(u"StartDate"),
                         FromQDateTime(period.start.startOfDay()));
        log->SetDateTime(row, log->FieldIndex(u"EndDate"), FromQDateTime(period.end.startOfDay()));
        log->SetInteger(row, log->FieldIndex(u"UsersCnt"), period.users);
        // Quota here is always ten per user, which gives the quotas FindPlanPeriod is expected to
        // report: 2 users give 20.
        log->SetInteger(row, log->FieldIndex(u"Quota"), period.users * 10);
        log->SetFloat(row, log->FieldIndex(u"TotalInvoice"), period.total);
        log->SetFloat(row, log->FieldIndex(u"AmountPaid"), period.paid);
    }
    return log;
}

std::vector<std::pair<int, double>> NumbersAndRunningBalances(const Table& log)
{
    std::vector<std::pair<int, double>> rows;
    // NextLiveSlot skips deleted slots, so rows come in slot order, and the loop stops once no
    // live slot is left below SlotCount.
    for (int slot = log.NextLiveSlot(0); slot < log.SlotCount(); slot = log.NextLiveSlot(slot + 1))
        rows.emplace_back(log.AsInteger(slot, log.FieldIndex(u"RecordNo")),
                          log.AsFloat(slot, log.FieldIndex(u"BalanceYTD")));
    return rows;
}

TDateTime Day(int year, int month, int day)
{
    return EncodeDate(year, month, day);
}

} // namespace

TEST(PaymentFields, NamesTypesAndBands)
{
    // The list starts with a stale entry, so the expected size and first name show that the call
    // replaces the list rather than appending to it.
    QStringList names{"stale"};
    PaymentFieldNames(names);
    ASSERT_EQ(names.size(), 24);
    EXPECT_EQ(names.first(), "RecordNo");
    EXPECT_EQ(names.last(), "RecordDate");

    struct Case
    {
        const char* name;
        const char* packetType;
        PaymentBand band;
        FieldType type;
    };
    for (const Case& c :
         {Case{"RecordNo", R"("i4")", PaymentBand::Administrator, FieldType::Integer},
          Case{"DomainName", R"("string" WIDTH="30")", PaymentBand::Customer, FieldType::Text},
          Case{"EndDate", R"("date")", PaymentBand::Plan, FieldType::Date},
          Case{"TotalInvoice", R"("r8" SUBTYPE="Money")", PaymentBand::Plan, FieldType::Float},
          Case{"PaymentMethod", R"("string" WIDTH="7")", PaymentBand::Payment, FieldType::Text},
          Case{"RecordDate", R"("dateTime")", PaymentBand::Administrator, FieldType::DateTime}}) {
        const PaymentFieldDescription info = PaymentFieldInfo(names, c.name);
        EXPECT_EQ(info.packetType, c.packetType) << c.name;
        EXPECT_EQ(info.band, c.band) << c.name;
        EXPECT_EQ(info.type, c.type) << c.name;
    }
    // A name not in the list still gets a description: the Administrator band, no type and an
    // empty packet type.
    const PaymentFieldDescription unknown = PaymentFieldInfo(names, "Remarks");
    EXPECT_EQ(unknown.band, PaymentBand::Administrator);
    EXPECT_FALSE(unknown.type.has_value());
    EXPECT_TRUE(unknown.packetType.isEmpty());
}

TEST(RenumberPaymentLog, PeriodsEnteredOutOfOrderAreStoredInStartOrderWithRunningBalances)
{
    // Sorted by start: January leaves 60.00 - 20.00 = 40.00. The April quarter adds 0.30, making
    // 40.30. The April month has the same start but was entered later, so it comes next and adds
    // 0.10, making 40.40. July is paid in full and adds nothing.
    auto source = LogOf({{QDate(2026, 7, 1), QDate(2026, 9, 30), 3, 100.10, 100.10},
                         {QDate(2026, 1, 1), QDate(2026, 3, 31), 1, 60.00, 20.00},
                         {QDate(2026, 4, 1), QDate(2026, 6, 30), 2, 0.30, 0.00},
                         {QDate(2026, 4, 1), QDate(2026, 4, 30), 9, 0.20, 0.10}});
    auto target = DefaultLog(5);
    RenumberPaymentLog(*source, *target);

    // Renumbering moves the rows, so the source ends empty.
    EXPECT_EQ(source->RowCount(), 0);
    // Sums of cents stay exact where binary fractions would drift (0.1 + 0.2).
    const std::vector<std::pair<int, double>> expected{
        {5001, 40.00}, {5002, 40.30}, {5003, 40.40}, {5004, 40.40}};
    EXPECT_EQ(NumbersAndRunningBalances(*target), expected);
    // The second live slot is the April quarter with 2 users, which was entered before the April
    // month with 9.
    const int second = target->NextLiveSlot(target->NextLiveSlot(0) + 1);
    EXPECT_EQ(target->AsInteger(second, target->FieldIndex(u"UsersCnt")), 2)
        << "ties keep the order they were entered in";
    EXPECT_DOUBLE_EQ(
        target->AsFloat(target->NextLiveSlot(0), target->FieldIndex(u"BalanceCurrent")), 40.00);
}

TEST(RenumberPaymentLog, EmptySourceLeavesAnEmptyLog)
{
    auto source = LogOf({});
    auto target = DefaultLog(5);
    RenumberPaymentLog(*source, *target);
    EXPECT_EQ(target->RowCount(), 0);
}

TEST(FindPlanPeriod, TheFirstPeriodHoldingTheDayGivesUsersQuotaAndBalance)
{
    // January 31 lies in both periods and the first one wins (2 users, 5000 cents). From February
    // 1 only the second holds, with a running balance of 50.00 + 30.50 = 8050 cents. Days outside
    // every period give zeros.
    auto source = LogOf({{QDate(2026, 1, 1), QDate(2026, 1, 31), 2, 50, 0},
                         {QDate(2026, 1, 15), QDate(2026, 2, 28), 4, 30.5, 0}});
    auto log = DefaultLog(5);
    RenumberPaymentLog(*source, *log);

    struct Case
    {
        TDateTime day;
        int users;
        int quota;
        qint64 balanceCents;
    };
    for (const Case& c : {Case{Day(2026, 1, 1), 2, 20, 5000}, Case{Day(2026, 1, 31), 2, 20, 5000},
                          Case{Day(2026, 2, 1), 4, 40, 8050}, Case{Day(2026, 2, 28), 4, 40, 8050},
                          Case{Day(2025, 12, 31), 0, 0, 0}, Case{Day(2026, 3, 1), 0, 0, 0}}) {
        const PlanPeriod period = FindPlanPeriod(*log, c.day);
        EXPECT_EQ(period.users, c.users) << c.day;
        EXPECT_EQ(period.quota, c.quota) << c.day;
        EXPECT_EQ(period.balanceCents, c.balanceCents) << c.day;
    }
}

TEST(PlanEndDate, EndsTheDayBeforeTheStartDayAndClampsToShortMonths)
{
    struct Case
    {
        QDate start;
        int months;
        QDate end;
    };
    // The end is normally the day before the same day of the month, the given number of months
    // later. If that day does not exist, the end is the month's last day instead: 31 January 2027
    // plus one month ends on 28 February, and 29 February 2028 plus 12 months ends on 28 February
    // 2029.
    for (const Case& c : {Case{QDate(2026, 3, 15), 3, QDate(2026, 6, 14)},
                          Case{QDate(2026, 11, 1), 3, QDate(2027, 1, 31)},
                          Case{QDate(2026, 12, 15), 1, QDate(2027, 1, 14)},
                          Case{QDate(2026, 12, 1), 1, QDate(2026, 12, 31)},
                          Case{QDate(2027, 1, 31), 1, QDate(2027, 2, 28)},
                          Case{QDate(2028, 1, 31), 1, QDate(2028, 2, 29)},
                          Case{QDate(2028, 1, 30), 1, QDate(2028, 2, 29)},
                          Case{QDate(2028, 2, 29), 1, QDate(2028, 3, 28)},
                          Case{QDate(2028, 2, 29), 12, QDate(2029, 2, 28)},
                          Case{QDate(2026, 3, 31), 1, QDate(2026, 4, 30)},
                          Case{QDate(2026, 5, 10), 30, QDate(2028, 11, 9)}})
        EXPECT_EQ(PlanEndDate(c.start, c.months), c.end)
            << c.start.toString(Qt::ISODate).toStdString() << " + " << c.months;
}

TEST(Money, DecimalTextAndRounding)
{
    EXPECT_EQ(ParseCents("40"), 4000);
    EXPECT_EQ(ParseCents(" 40.5 "), 4050);
    EXPECT_EQ(ParseCents("0,07"), 7);
    EXPECT_EQ(ParseCents("-12.34"), -1234);
    // Rejected: empty text, letters, a third decimal place, exponents and a doubled point.
    for (const char* bad : {"", "abc", "1.234", "1e3", "12..3"})
        EXPECT_FALSE(ParseCents(bad).has_value()) << bad;
    // As a double, 0.1 + 0.2 is slightly above 0.3, yet it still rounds to 30 cents.
    EXPECT_EQ(CentsFromMoney(0.1 + 0.2), 30);
    // Halves round away from zero: 4050 becomes 41 and -4050 becomes -41.
    EXPECT_EQ(RoundCentsToUnits(4050), 41);
    EXPECT_EQ(RoundCentsToUnits(4049), 40);
    EXPECT_EQ(RoundCentsToUnits(-4050), -41);
}
