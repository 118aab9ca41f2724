/*
 * These tests check the default payment-log and customer packets built by WritePaymentPacket and
 * TfrmArchParameters::DefaultCustomerPacket. The byte-for-byte tests compare the output with fixed
 * XML text, which pins the field list, the PARAMS element and the escaping of &, ", < and > inside
 * attributes. The read-back tests pass the same output through Load into a Table. They then find
 * the single row with NextLiveSlot and address its columns by name through FieldIndex. Each test
 * builds its own packet, so the tests share no state.
 */
#include "data/uArchParameters.h"
#include "data/uPaymentLog.h"
#include "platform/dataset/table.h"

#include <gtest/gtest.h>

using namespace vardomel;

namespace {

// Parses packet text into a new Table from its UTF-8 bytes. If the load fails, the parser's error
// message is reported, but the table is still returned, so the caller's later assertions fail as
// well.
std::unique_ptr<Table> Load(const QString& packet)
{
    auto table = std::make_unique<Table>();
    QString error;
    // EXPECT_TRUE is used instead of ASSERT_TRUE because gtest's fatal assertions can only be used
    // in functions that return void.
    EXPECT_TRUE(table->LoadFromBytes(packet.toUtf8(), "packet", &error)) << error.toStdString();
    return table;
}

} // namespace

TEST(DefaultPackets, PaymentLogIsWrittenByteForByte)
{
    const QString expected = QStringLiteral(
        R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="RecordNo" fieldtype="i4"/><FIELD attrname="CustNo" fieldtype="i4"/>)"
        R"(<FIELD attrname="DomainID" fieldtype="i4"/>)"
        R"(<FIELD attrname="DomainName" fieldtype="string" WIDTH="30"/>)"
        R"(<FIELD attrname="InvoiceDate" fieldtype="date"/><FIELD attrname="StartDate" fieldtype="date"/>)"
        R"(<FIELD attrname="UsersCnt" fieldtype="i4"/><FIELD attrname="Quota" fieldtype="i4"/>)"
        R"(<FIELD attrname="Monthes" fieldtype="i4"/><FIELD attrname="EndDate" fieldtype="date"/>)"
        R"(<FIELD attrname="MonthRate" fieldtype="r8" SUBTYPE="Money"/>)"
        R"(<FIELD attrname="RegularTotal" fieldtype="r8" SUBTYPE="Money"/>)"
        R"(<FIELD attrname="Discount" fieldtype="r8" SUBTYPE="Money"/>)"
        R"(<FIELD attrname="TotalInvoice" fieldtype="r8" SUBTYPE="Money"/>)"
        R"(<FIELD attrname="PaymentDue" fieldtype="date"/>)"
        R"(<FIELD attrname="TransactionID" fieldtype="string" WIDTH="20"/>)"
        R"(<FIELD attrname="PayDate" fieldtype="date"/>)"
        R"(<FIELD attrname="PaymentMethod" fieldtype="string" WIDTH="7"/>)"
        R"(<FIELD attrname="AmountPaid" fieldtype="r8" SUBTYPE="Money"/>)"
        R"(<FIELD attrname="BalanceCurrent" fieldtype="r8" SUBTYPE="Money"/>)"
        R"(<FIELD attrname="BalanceYTD" fieldtype="r8" SUBTYPE="Money"/>)"
        R"(<FIELD attrname="UserID" fieldtype="i4"/>)"
        R"(<FIELD attrname="UserName" fieldtype="string" WIDTH="32"/>)"
        R"(<FIELD attrname="RecordDate" fieldtype="dateTime"/>)"
        R"(</FIELDS><PARAMS DEFAULT_ORDER="1" PRIMARY_KEY="1" LCID="1033"/></METADATA><ROWDATA>)"
        R"(<ROW RecordNo="7001" CustNo="101" DomainID="7" DomainName="A&amp;B &quot;Co&quot;" )"
        R"(InvoiceDate="20010101" StartDate="20010101" UsersCnt="0" Quota="0" Monthes="0" )"
        R"(EndDate="20010101" MonthRate="0" RegularTotal="0" Discount="0" TotalInvoice="0" )"
        R"(PaymentDue="20010101" TransactionID="-1" PayDate="20010101" PaymentMethod="COD" )"
        R"(AmountPaid="0" BalanceCurrent="0" BalanceYTD="0" UserID="-1" )"
        R"(UserName="&lt;User Name&gt;" RecordDate="20010101"/></ROWDATA></DATAPACKET>)");
    // Domain id 7 yields RecordNo 7001 here, and the name's ampersand and quotes must appear as
    // &amp; and &quot; in the attribute.
    EXPECT_EQ(WritePaymentPacket(7, "A&B \"Co\"").toStdString(), expected.toStdString());
}

TEST(DefaultPackets, PaymentLogReadsBackAsOneRowOfTheDomain)
{
    // Angle brackets in the name must survive both escaping on write and unescaping on read. With
    // id 12, RecordNo is expected to be 12001, following the same pattern as 7 to 7001.
    const auto log = Load(WritePaymentPacket(12, "<Domain Name>"));
    ASSERT_EQ(log->RowCount(), 1);
    // The row is located with NextLiveSlot starting from slot 0, instead of assuming which slot
    // number the loaded row occupies.
    const int row = log->NextLiveSlot(0);
    EXPECT_EQ(log->AsInteger(row, log->FieldIndex(u"RecordNo")), 12001);
    EXPECT_EQ(log->AsText(row, log->FieldIndex(u"DomainName")), "<Domain Name>");
    EXPECT_EQ(log->AsText(row, log->FieldIndex(u"PaymentMethod")), "COD");
    EXPECT_EQ(log->AsText(row, log->FieldIndex(u"UserName")), "<User Name>");
    // StartDate is written as the text 20010101 and must read back equal to EncodeDate(2001, 1,
    // 1).
    EXPECT_EQ(log->AsDateTime(row, log->FieldIndex(u"StartDate")), EncodeDate(2001, 1, 1));
    // The Money subtype is field metadata, so this checks that FIELD attributes beyond the type
    // survive loading, not only the row values.
    EXPECT_EQ(log->Fields()[log->FieldIndex(u"AmountPaid")].subtype, "Money");
}

TEST(DefaultPackets, CustomerRecordIsWrittenByteForByte)
{
    const QString expected = QStringLiteral(
        R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
        R"(<FIELD attrname="CustNo" fieldtype="i4"/><FIELD attrname="DomainId" fieldtype="i4"/>)"
        R"(<FIELD attrname="DomainName" fieldtype="string" WIDTH="30"/>)"
        R"(<FIELD attrname="Company" fieldtype="string" WIDTH="60"/>)"
        R"(<FIELD attrname="Addr1" fieldtype="string" WIDTH="30"/>)"
        R"(<FIELD attrname="Addr2" fieldtype="string" WIDTH="30"/>)"
        R"(<FIELD attrname="City" fieldtype="string" WIDTH="15"/>)"
        R"(<FIELD attrname="StateProvince" fieldtype="string" WIDTH="20"/>)"
        R"(<FIELD attrname="Zip" fieldtype="string" WIDTH="10"/>)"
        R"(<FIELD attrname="Country" fieldtype="string" WIDTH="20"/>)"
        R"(<FIELD attrname="Phone" fieldtype="string" WIDTH="24"/>)"
        R"(<FIELD attrname="FAX" fieldtype="string" WIDTH="24"/>)"
        R"(<FIELD attrname="EMail" fieldtype="string" WIDTH="64"/>)"
        R"(</FIELDS><PARAMS LCID="1033"/></METADATA><ROWDATA>)"
        R"(<ROW CustNo="101" DomainId="42" DomainName="Smith &amp; Sons &lt;&gt;" )"
        R"(Company="&lt;Customer&gt;" Addr1="&lt;Address 1&gt;" Addr2="&lt;Address 2&gt;" )"
        R"(City="&lt;City&gt;" StateProvince="&lt;State/Province&gt;" Zip="&lt;Zip&gt;" )"
        R"(Country="&lt;Country&gt;" Phone="&lt;Phone&gt;" FAX="&lt;Fax&gt;" )"
        R"(EMail="&lt;e-mail&gt;"/></ROWDATA></DATAPACKET>)");
    // Unlike the payment log, this PARAMS element carries only LCID, with no DEFAULT_ORDER or
    // PRIMARY_KEY. Id 42 goes into DomainId, and every text column except DomainName holds a
    // bracketed default.
    EXPECT_EQ(TfrmArchParameters::DefaultCustomerPacket(42, "Smith & Sons <>").toStdString(),
              expected.toStdString());
}

TEST(DefaultPackets, CustomerRecordShowsNamesWithQuotesAndPercentSignsUnescaped)
{
    // The first name needs quote and ampersand escaping. The second name contains %1, %2 and a
    // trailing %, all of which must come back exactly as given.
    for (const QString& name :
         {QStringLiteral("A \"quoted\" & co"), QStringLiteral("%1 %2 100%")}) {
        const auto record = Load(TfrmArchParameters::DefaultCustomerPacket(3, name));
        ASSERT_EQ(record->RowCount(), 1);
        const int row = record->NextLiveSlot(0);
        // Comparing against the input name confirms the round trip through writing and loading is
        // exact for both names.
        EXPECT_EQ(record->AsText(row, record->FieldIndex(u"DomainName")), name);
        EXPECT_EQ(record->AsInteger(row, record->FieldIndex(u"DomainId")), 3);
        EXPECT_EQ(record->AsText(row, record->FieldIndex(u"Company")), "<Customer>");
        EXPECT_EQ(record->AsText(row, record->FieldIndex(u"EMail")), "<e-mail>");
    }
}
