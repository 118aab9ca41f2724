#include "admin/uLibraryRules.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vardomel::admin::libraries;

namespace {

// Root attribute "Contract no.", library 11's "Customer", library 12's "Region", a retired
// root attribute (value 0) "Old", and library 11's registration rows with two field names.
class AttributeRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Add(50001, 500, 905, "Contract no.");
        Add(50101, 501, 905, "Customer");
        Add(50201, 502, 902, "Region");
        Add(50002, 500, 0, "Old");
        Add(501, 5, 11, "Main library");
        Add(601, 6, 11, "Main library");
        Add(60101, 601, 11, "Name 1");
        Add(60102, 601, 11, "Name 2");
        Add(602, 6, 12, "Second library");
        Add(60201, 602, 12, "Name 1");
    }

    void Add(int id, int group, int value, const char* name)
    {
        auto parameter = std::make_unique<TARCHPARAMETERS>();
        parameter->PARAID = id;
        parameter->PARAGROUP = group;
        parameter->PARAVALUE = value;
        parameter->PARANAME = QString::fromUtf8(name);
        Parameters.push_back(std::move(parameter));
    }

    TArchParameterList Parameters;
};

TEST(AttributeGroupTest, RootAndLibrariesHaveTheirGroupsOtherFoldersNone)
{
    EXPECT_EQ(AttributeGroupOf(1), 500);
    EXPECT_EQ(AttributeGroupOf(11), 501);
    EXPECT_EQ(AttributeGroupOf(99), 589);
    for (int folder : {0, 2, 10, 100, 1234, -1})
        EXPECT_EQ(AttributeGroupOf(folder), -1) << folder;
}

TEST_F(AttributeRulesTest, NameIsFreeAccordingToItsGroupAndWithoutRegardToCase)
{
    struct Case
    {
        int Folder;
        const char* Name;
        bool Free;
    };
    const Case cases[] = {
        {11, "CONTRACT NO.", false}, // a library attribute may not take a root name
        {11, " customer ", false},   // nor the name of one of its own, blanks aside
        {11, "Customer", false},     // its own stored name, so a case-only rename is refused
        {11, "Region", true},        // another library's name is allowed
        {12, "Customer", true},
        {1, "region", false}, // a root name must differ from every library's
        {1, "Contract No.", false},
        {1, "Old", true}, // retired rows (value 0) do not count
        {11, "Old", true},
        {1, "Amount", true},
        {5, "Customer", true}, // a folder that is no library has no group of its own
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAttributeNameFree(Parameters, c.Folder, QString::fromUtf8(c.Name)), c.Free)
            << c.Folder << " " << c.Name;
}

TEST_F(AttributeRulesTest, DefaultNameTakesTheSmallestFreeNumber)
{
    EXPECT_EQ(DefaultAttributeName(Parameters, 11), "New attribute1");
    Add(50102, 501, 905, "new ATTRIBUTE1");
    Add(50003, 500, 905, "New attribute2");
    EXPECT_EQ(DefaultAttributeName(Parameters, 11), "New attribute3");
    EXPECT_EQ(DefaultAttributeName(Parameters, 12), "New attribute1"); // 11's name is no bar
    EXPECT_EQ(DefaultAttributeName(Parameters, 1), "New attribute3");
    Add(50202, 502, 905, "New attribute3");
    EXPECT_EQ(DefaultAttributeName(Parameters, 11), "New attribute3");
    EXPECT_EQ(DefaultAttributeName(Parameters, 1), "New attribute4");
}

TEST_F(AttributeRulesTest, FreeIdFillsTheLowestGapAndAGroupHoldsNinetyNine)
{
    EXPECT_EQ(FreeAttributeId(Parameters, 500), 50003);
    EXPECT_EQ(FreeAttributeId(Parameters, 503), 50301);
    for (int k = 1; k <= 99; ++k) {
        if (k != 50)
            Add(50300 + k, 503, 905, "x");
    }
    EXPECT_EQ(FreeAttributeId(Parameters, 503), 50350);
    Add(50350, 503, 0, "retired rows hold their id too");
    EXPECT_EQ(FreeAttributeId(Parameters, 503), -1);
}

TEST_F(AttributeRulesTest, LibraryRowsAreItsRegistrationFieldNamesAndAttributes)
{
    std::vector<int> ids = LibraryParameterIds(Parameters, 11);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{501, 601, 50101, 60101, 60102}));
    ids = LibraryParameterIds(Parameters, 12);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{602, 50201, 60201}));
    EXPECT_TRUE(LibraryParameterIds(Parameters, 13).empty());
}

} // namespace
