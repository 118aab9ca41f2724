#include "data/uRecordList.h"
#include "recordfactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using recordfactory::Folder;

namespace {

using FolderList = RecordList<TFOLDER, &TFOLDER::FOLDID>;

FolderList FoldersWithIds(const std::vector<int>& ids)
{
    FolderList list;
    for (int id : ids)
        list.push_back(Folder(id, 1));
    return list;
}

std::vector<int> IdsOf(const FolderList& list)
{
    std::vector<int> ids;
    for (const auto& folder : list)
        ids.push_back(folder ? folder->FOLDID : 0);
    return ids;
}

TEST(RecordList, FindsTheFirstRecordWithAnId)
{
    struct Case
    {
        const char* name;
        std::vector<int> ids;
        int wanted;
        int expectedIndex;
    };
    const Case cases[] = {
        {"empty list", {}, 5, -1},
        {"absent id", {1, 2, 3}, 9, -1},
        {"first", {7, 8, 9}, 7, 0},
        {"last", {7, 8, 9}, 9, 2},
        {"duplicate ids: the first wins", {4, 5, 4}, 4, 0},
        {"negative id", {-1, 3}, -1, 0},
    };
    for (const Case& c : cases) {
        const FolderList list = FoldersWithIds(c.ids);
        EXPECT_EQ(list.IndexOfId(c.wanted), c.expectedIndex) << c.name;
        const TFOLDER* found = list.FindById(c.wanted);
        EXPECT_EQ(found, c.expectedIndex < 0 ? nullptr : list[std::size_t(c.expectedIndex)].get())
            << c.name;
    }
}

TEST(RecordList, FindsEveryIdOfALargeListGrownOneLookupAtATime)
{
    // Ids of every sign and of the spacings the archive's generators use, looked up while
    // the list grows, so that the index grows with it many times.
    std::vector<int> ids;
    for (int i = 0; i < 5000; ++i)
        ids.insert(ids.end(), {101 + 100 * i, -7 - 64 * i, i * 1024, INT32_MIN + i});
    FolderList list;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        list.push_back(Folder(ids[i], 1));
        ASSERT_EQ(list.IndexOfId(ids[i]), int(i)) << ids[i];
    }
    for (std::size_t i = 0; i < ids.size(); ++i)
        ASSERT_EQ(list.IndexOfId(ids[i]), int(i)) << ids[i];
    for (const int absent : {102, -8, 1023, INT32_MAX, 1})
        EXPECT_EQ(list.IndexOfId(absent), -1) << absent;
}

TEST(RecordList, IndexesRecordsFilledAfterTheyWereAppended)
{
    FolderList list = FoldersWithIds({10, 20});
    ASSERT_EQ(list.IndexOfId(20), 1); // the index is built

    list.emplace_back(std::make_unique<TFOLDER>());
    list.back()->FOLDID = 30; // filled after appending, as loaders do
    list.push_back(std::make_unique<TFOLDER>());
    list[3]->FOLDID = 40;

    EXPECT_EQ(list.IndexOfId(30), 2);
    EXPECT_EQ(list.IndexOfId(40), 3);
    EXPECT_EQ(list.IndexOfId(-1), -1);
}

TEST(RecordList, PositionsFollowRemovalsAndInserts)
{
    FolderList list = FoldersWithIds({1, 2, 3, 4});
    ASSERT_EQ(list.IndexOfId(4), 3);

    list.erase(list.begin() + 1);
    EXPECT_EQ(list.IndexOfId(2), -1);
    EXPECT_EQ(list.IndexOfId(3), 1);
    EXPECT_EQ(list.IndexOfId(4), 2);

    list.insert(list.begin(), Folder(9, 1));
    EXPECT_EQ(list.IndexOfId(9), 0);
    EXPECT_EQ(list.IndexOfId(4), 3);

    list.pop_back();
    EXPECT_EQ(list.IndexOfId(4), -1);
    EXPECT_EQ(IdsOf(list), (std::vector<int>{9, 1, 3}));
}

TEST(RecordList, RemovingTheFirstOfTwoEqualIdsFindsTheSecond)
{
    FolderList list = FoldersWithIds({5, 6, 5});
    const TFOLDER* second = list[2].get();
    ASSERT_EQ(list.IndexOfId(5), 0);
    list.erase(list.begin());
    EXPECT_EQ(list.FindById(5), second);
}

TEST(RecordList, RecordsKeepTheirAddressesWhileTheListGrows)
{
    FolderList list = FoldersWithIds({1});
    const TFOLDER& first = *list[0];
    for (int id = 2; id < 2000; ++id)
        list.push_back(Folder(id, 1));
    EXPECT_EQ(&first, list.FindById(1));
    EXPECT_EQ(list.FindById(1999), list.back().get());
}

TEST(RecordList, SkipsEmptyEntries)
{
    FolderList list;
    list.push_back(nullptr);
    list.push_back(Folder(3, 1));
    EXPECT_EQ(list.IndexOfId(3), 1);
    EXPECT_EQ(list.IndexOfId(-1), -1);
    EXPECT_EQ(list.size(), 2u);
}

TEST(RecordList, NoticesAnIdChangedInPlaceAndReindexes)
{
    FolderList list = FoldersWithIds({1, 2});
    ASSERT_EQ(list.IndexOfId(2), 1);

    list[1]->FOLDID = 7;
    EXPECT_EQ(list.IndexOfId(2), -1); // the stale entry is not trusted
    EXPECT_EQ(list.IndexOfId(7), 1);  // and the rebuild found the new id

    list[0]->FOLDID = 8;
    list.Reindex();
    EXPECT_EQ(list.IndexOfId(8), 0);
}

TEST(RecordList, EraseIfRemovesInOnePassAndKeepsTheOthersFindable)
{
    FolderList list = FoldersWithIds({1, 2, 3, 4, 5, 6});
    const TFOLDER* five = list[4].get();
    ASSERT_EQ(list.IndexOfId(6), 5);

    const auto removed = list.EraseIf([](const auto& f) { return f->FOLDID % 2 == 0; });

    EXPECT_EQ(removed, 3u);
    EXPECT_EQ(IdsOf(list), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(list.FindById(5), five);
    EXPECT_EQ(list.IndexOfId(4), -1);
    EXPECT_EQ(list.EraseIf([](const auto&) { return false; }), 0u);
}

TEST(RecordList, ClearAndMoveKeepTheIndexConsistent)
{
    FolderList list = FoldersWithIds({1, 2});
    ASSERT_EQ(list.IndexOfId(2), 1);
    FolderList moved = std::move(list);
    EXPECT_EQ(moved.IndexOfId(2), 1);

    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.IndexOfId(1), -1);
    moved.push_back(Folder(1, 1));
    EXPECT_EQ(moved.IndexOfId(1), 0);
}

TEST(RecordList, MergeRecordsUpdatesListedIdsAndAppendsTheOthersInOrder)
{
    FolderList list = FoldersWithIds({1, 2, 3});
    const TFOLDER* two = list[1].get();
    std::vector<std::unique_ptr<TFOLDER>> read;
    read.push_back(Folder(5, 9));
    read.push_back(Folder(2, 9));
    read.push_back(nullptr);
    read.push_back(Folder(4, 9));
    read.push_back(Folder(5, 8)); // twice in one read: the later one updates the earlier

    list.MergeRecords(std::move(read), [](TFOLDER& listed, TFOLDER& record) {
        listed.FOLDMASTERID = record.FOLDMASTERID;
    });

    EXPECT_EQ(IdsOf(list), (std::vector<int>{1, 2, 3, 5, 4}));
    EXPECT_EQ(list.FindById(2), two);
    EXPECT_EQ(two->FOLDMASTERID, 9);
    EXPECT_EQ(list.FindById(5)->FOLDMASTERID, 8);
    EXPECT_EQ(list.IndexOfId(4), 4);
}

TEST(RecordList, MergeRecordsNoticesAnIdChangedInPlace)
{
    FolderList list = FoldersWithIds({1, 2});
    ASSERT_EQ(list.IndexOfId(2), 1);
    list[1]->FOLDID = 7;
    std::vector<std::unique_ptr<TFOLDER>> read;
    read.push_back(Folder(2, 9));
    read.push_back(Folder(7, 9));

    list.MergeRecords(std::move(read), [](TFOLDER& listed, TFOLDER& record) {
        listed.FOLDMASTERID = record.FOLDMASTERID;
    });

    EXPECT_EQ(IdsOf(list), (std::vector<int>{1, 7, 2}));
    EXPECT_EQ(list[1]->FOLDMASTERID, 9);
    EXPECT_EQ(list.IndexOfId(2), 2);
}

} // namespace
