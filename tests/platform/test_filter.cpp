#include "platform/dataset/filter.h"

#include <gtest/gtest.h>

using namespace vardomel;

namespace {

class FilterTest : public testing::Test
{
protected:
    FilterTest()
        : table({FieldDef{"A", FieldType::Integer, 0, {}, {}},
                 FieldDef{"B", FieldType::Integer, 0, {}, {}},
                 FieldDef{"NAME", FieldType::Text, 10, {}, {}}})
    {
        // Rows (A, B): (1,1) (1,2) (2,1) (2,2) (null,1)
        const int values[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
        for (const auto& row : values) {
            const int slot = table.AppendRow();
            table.SetInteger(slot, 0, row[0]);
            table.SetInteger(slot, 1, row[1]);
        }
        table.SetInteger(table.AppendRow(), 1, 1);
    }

    std::vector<int> Passing(const QString& text)
    {
        QString error;
        const auto filter = FilterExpression::Parse(text, table, &error);
        EXPECT_TRUE(filter) << error.toStdString();
        std::vector<int> result;
        for (int slot = 0; filter && slot < table.SlotCount(); ++slot)
            if (filter->Matches(table, slot))
                result.push_back(slot);
        return result;
    }

    Table table;
};

} // namespace

TEST_F(FilterTest, ValidTexts)
{
    const struct
    {
        const char* text;
        std::vector<int> slots;
    } cases[] = {
        {"A=1", {0, 1}},
        {"A = 1", {0, 1}},
        {"a =2", {2, 3}},
        {"A<>1", {2, 3}}, // a null passes neither = nor <>
        {"A = 1 and B = 2", {1}},
        {"A=1 AND B=2", {1}},
        {"A=1 OR B=1", {0, 1, 2, 4}},
        {"A=1 or B=1 and A=2", {0, 1, 2}}, // AND binds tighter
        {"(A=1 OR A=2) AND B=1", {0, 2}},
        {"((A=2)) AND (B<>1)", {3}},
        {"  B = -1 ", {}},
        {"A=99999999999", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Passing(c.text), c.slots) << c.text;
}

TEST_F(FilterTest, InvalidTextsAreRefusedWithTheTextQuoted)
{
    const char* const cases[] = {
        "",    "A",      "A=",          "A==1", "A=x",   "A=1 AND", "(A=1", "A=1)",
        "Z=1", "NAME=1", "A=1 XOR B=2", "A>1",  "A=1.5", "A='1'",   "1=A",  "A=1 ANDB=2",
    };
    for (const char* text : cases) {
        QString error;
        EXPECT_FALSE(FilterExpression::Parse(text, table, &error)) << text;
        EXPECT_TRUE(error.contains(QString("\"%1\"").arg(text))) << error.toStdString();
    }
}

TEST_F(FilterTest, CandidatesComeFromIndexes)
{
    QString error;
    auto filter = FilterExpression::Parse("A=2 and B=1", table, &error);
    EXPECT_FALSE(filter->Candidates(table)); // no index yet: scan
    table.AddIndex(u"A");
    EXPECT_EQ(filter->Candidates(table), (std::vector<int>{2, 3}));
    filter = FilterExpression::Parse("A=1 OR A=2", table, &error);
    EXPECT_EQ(filter->Candidates(table), (std::vector<int>{0, 1, 2, 3}));
    filter = FilterExpression::Parse("A=1 OR B=2", table, &error);
    EXPECT_FALSE(filter->Candidates(table));
}
