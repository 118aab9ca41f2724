/*
 * Checks the data package's parameter calls on ARCHPARAMETERS: the ids AddParameter picks within a
 * group, the refusal of a full group, UpdateParameter rewriting only existing rows and cutting
 * names on read, and DeleteParameter working from the caller's cached list without changing that
 * list.
 */
#include "tests/deleting/deletingfixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class Parameters : public DeletingTest
{
protected:
    void AddParameter(int id, int group)
    {
        archive.AddRow("ARCHPARAMETERS", {{"PARAID", id}, {"PARAGROUP", group}});
    }
};

// Ids are the group times 100 plus the lowest free number. For group 501, which holds 50101 and
// 50103, the first add takes 50102 and the next 50104. For group 6 the first add takes 601.
TEST_F(Parameters, NewOnesTakeTheLowestFreeIdOfTheirGroup)
{
    AddParameter(50101, 501);
    AddParameter(50103, 501);
    Load();

    EXPECT_EQ(pack->AddParameter(501, 7, "Colour", "of the cover", 3), 50102);
    EXPECT_EQ(pack->AddParameter(501, 8, "Size", "", -1), 50104);
    EXPECT_EQ(pack->AddParameter(6, 1, "Other", "", -1), 601);

    EXPECT_THAT(DiskPairs("ARCHPARAMETERS", "PARAID", "PARAVALUE"),
                ElementsAre(std::pair{50101, 0}, std::pair{50103, 0}, std::pair{50102, 7},
                            std::pair{50104, 8}, std::pair{601, 1}));
    // An icon of -1 is stored as given, and seeded rows read back 0.
    EXPECT_THAT(DiskColumn("ARCHPARAMETERS", "PARAICON"), ElementsAre(0, 0, 3, -1, -1));
}

TEST_F(Parameters, AFullGroupIsRefused)
{
    // Ids 50101 to 50199 fill all 99 numbers of group 501.
    for (int k = 1; k <= 99; ++k)
        AddParameter(50100 + k, 501);
    Load();

    EXPECT_EQ(pack->AddParameter(501, 1, "One too many", "", -1), TDbpack::kTooManyParameters);
    EXPECT_THAT(Writes(), IsEmpty());
}

TEST_F(Parameters, UpdateRewritesAnExistingRowOnly)
{
    AddParameter(50101, 501);
    Load();

    // A 40-character name is read back cut to 30. An id with no row still returns that id, but
    // nothing is written for it.
    EXPECT_EQ(pack->UpdateParameter(50101, 501, 9, QString(40, 'n'), "new", 4), 50101);
    EXPECT_EQ(pack->UpdateParameter(50199, 501, 9, "absent", "", 4), 50199);

    EXPECT_THAT(DiskPairs("ARCHPARAMETERS", "PARAID", "PARAVALUE"),
                ElementsAre(std::pair{50101, 9}));
    TArchParameterList read;
    pack->GetArchParameters(read);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->PARANAME.str(), QString(30, 'n')) << "cut to the column";
    EXPECT_EQ(read[0]->PARACOMMENT.str(), "new");
}

TEST_F(Parameters, DeleteRemovesOnlyWhatTheCacheHolds)
{
    AddParameter(50101, 501);
    AddParameter(50102, 501);
    Load();
    TArchParameterList cache;
    pack->GetArchParameters(cache);
    // An id the cache does not hold returns 0 and writes nothing.
    EXPECT_EQ(pack->DeleteParameter(50199, cache), 0);
    EXPECT_THAT(Writes(), IsEmpty());

    EXPECT_EQ(pack->DeleteParameter(50101, cache), 0);

    EXPECT_THAT(DiskColumn("ARCHPARAMETERS", "PARAID"), ElementsAre(50102));
    // The deleted row stays in the caller's list.
    EXPECT_EQ(cache.size(), 2u) << "the caller removes the cached record";
}

} // namespace
