#pragma once

#include "platform/core/intkeytable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace record_list_detail {

// Positions of ids in a list, in one array (vardomel::IntKeyTable), so that indexing a record
// costs no allocation of its own. Keeps the first position inserted for an id.
class IdPositions
{
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // The position stored for id, or kNone.
    std::uint32_t Find(int id) const
    {
        const Slot* slot = slots_.Find(id);
        return slot ? slot->position : kNone;
    }

    // Stores position for id unless the id has one; returns the one it had, or kNone.
    std::uint32_t Insert(int id, std::uint32_t position)
    {
        Slot& slot = slots_.FindOrAdd(id);
        if (slot.Used())
            return slot.position;
        slot.position = position;
        return kNone;
    }

    // Room for count ids without growing again.
    void Reserve(std::size_t count) { slots_.Reserve(count); }
    // Asks the memory ahead for the place where the id's lookup starts.
    void Prefetch(int id) const { slots_.Prefetch(id); }
    void Clear() { slots_.Clear(); }

private:
    struct Slot
    {
        int key = 0;
        std::uint32_t position = kNone;
        bool Used() const { return position != kNone; }
    };

    vardomel::IntKeyTable<Slot> slots_;
};

} // namespace record_list_detail

// An ordered list that owns its records and finds them by id through a hash.
//
// It offers the part of the std::vector<std::unique_ptr<T>> interface that list code uses,
// with one difference: element access gives `const std::unique_ptr<T>&`. The record can be
// changed through it, but a slot cannot be reassigned or released, so a record stays at its
// address until it is removed from the list, and references into the list stay valid.
//
// IdMember names the record's id (`&TFOLDER::FOLDID`). The hash maps an id to the position
// of the first record with that id. Records appended at the end are indexed lazily on the
// next lookup, so "append an empty record, then fill it" works; an insert or removal before
// the end drops the index, which the next lookup rebuilds. Changing the id of a record that
// is already in the list needs Reindex(): a lookup notices a stale hit, not a stale miss.
// Empty entries are allowed and never found.
template <typename T, auto IdMember> class RecordList
{
    using Storage = std::vector<std::unique_ptr<T>>;

public:
    using value_type = std::unique_ptr<T>;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const std::unique_ptr<T>&;
    using const_reference = const std::unique_ptr<T>&;
    using iterator = typename Storage::const_iterator;
    using const_iterator = typename Storage::const_iterator;

    RecordList() = default;
    RecordList(RecordList&&) noexcept = default;
    RecordList& operator=(RecordList&&) noexcept = default;
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    // ---- the vector interface ----
    size_type size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void reserve(size_type count) { items_.reserve(count); }

    const_reference operator[](size_type pos) const { return items_[pos]; }
    const_reference at(size_type pos) const { return items_.at(pos); }
    const_reference front() const { return items_.front(); }
    const_reference back() const { return items_.back(); }

    const_iterator begin() const { return items_.cbegin(); }
    const_iterator end() const { return items_.cend(); }
    const_iterator cbegin() const { return items_.cbegin(); }
    const_iterator cend() const { return items_.cend(); }

    void push_back(std::unique_ptr<T> record) { items_.push_back(std::move(record)); }
    template <typename... Args> const_reference emplace_back(Args&&... args)
    {
        return items_.emplace_back(std::forward<Args>(args)...);
    }
    const_iterator insert(const_iterator pos, std::unique_ptr<T> record)
    {
        DropIndexFrom(Position(pos));
        return items_.insert(pos, std::move(record));
    }

    const_iterator erase(const_iterator pos)
    {
        DropIndexFrom(Position(pos));
        return items_.erase(pos);
    }
    const_iterator erase(const_iterator first, const_iterator last)
    {
        DropIndexFrom(Position(first));
        return items_.erase(first, last);
    }
    void pop_back() { erase(std::prev(end())); }
    void clear()
    {
        items_.clear();
        DropIndexFrom(0);
    }

    // ---- lookups by id ----

    // Position of the first record with this id, -1 if none.
    int IndexOfId(int id) const
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            IndexTail();
            const std::uint32_t found = positionById_.Find(id);
            if (found == record_list_detail::IdPositions::kNone)
                return -1;
            if (HoldsId(found, id))
                return int(found);
            DropIndexFrom(0); // an id was changed in place: rebuild once
        }
        return -1;
    }

    T* FindById(int id) const
    {
        const int pos = IndexOfId(id);
        return pos < 0 ? nullptr : items_[size_type(pos)].get();
    }

    bool ContainsId(int id) const { return IndexOfId(id) >= 0; }

    // Removes every record the predicate accepts, in one pass; returns how many went.
    template <typename Predicate> size_type EraseIf(Predicate accept)
    {
        const auto first = std::find_if(items_.begin(), items_.end(),
                                        [&](const std::unique_ptr<T>& r) { return accept(r); });
        if (first == items_.end())
            return 0;
        DropIndexFrom(size_type(first - items_.begin()));
        // From the first match on: the records before it were asked already.
        const auto kept = std::remove_if(first, items_.end(),
                                         [&](const std::unique_ptr<T>& r) { return accept(r); });
        const auto removed = size_type(items_.end() - kept);
        items_.erase(kept, items_.end());
        return removed;
    }

    // Room for count records, their ids indexed, before records are merged in batch after
    // batch: the hash then grows once, not at each batch.
    void ReserveIndexed(size_type count)
    {
        IndexTail();
        items_.reserve(count);
        positionById_.Reserve(count);
    }

    // Moves records in, in their order: one whose id the list holds already is handed to
    // update(listed, record), the others are appended. Each record costs one probe of the
    // hash, where a lookup followed by an append costs two.
    template <typename Update> void MergeRecords(Storage records, Update update)
    {
        IndexTail();
        const size_type needed = items_.size() + records.size();
        if (needed > items_.capacity())
            items_.reserve(std::max(needed, 2 * items_.capacity()));
        positionById_.Reserve(needed);
        // Each record and its id's place in the hash are asked for some records ahead: read
        // one after the other, both would be a wait for memory.
        constexpr std::size_t kRecordsAhead = 8;
        constexpr std::size_t kSlotsAhead = 4;
        for (std::size_t i = 0; i < std::min(kRecordsAhead, records.size()); ++i)
            __builtin_prefetch(records[i].get());
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (i + kRecordsAhead < records.size())
                __builtin_prefetch(records[i + kRecordsAhead].get());
            if (i + kSlotsAhead < records.size() && records[i + kSlotsAhead])
                positionById_.Prefetch((*records[i + kSlotsAhead]).*IdMember);
            auto& record = records[i];
            if (!record)
                continue;
            const int id = (*record).*IdMember;
            const auto position = std::uint32_t(items_.size());
            std::uint32_t listed = positionById_.Insert(id, position);
            if (listed != record_list_detail::IdPositions::kNone && !HoldsId(listed, id)) {
                DropIndexFrom(0); // an id was changed in place: rebuild once
                IndexTail();
                listed = positionById_.Insert(id, position);
            }
            if (listed == record_list_detail::IdPositions::kNone) {
                items_.push_back(std::move(record));
                ++indexedCount_;
            } else {
                update(*items_[listed], *record);
            }
        }
    }

    // Hands the records over in their order and leaves the list empty.
    Storage TakeRecords()
    {
        DropIndexFrom(0);
        return std::exchange(items_, Storage{});
    }

    // Rebuilds the hash; needed only after changing the id of a record in the list.
    void Reindex() const { DropIndexFrom(0); }
    // Builds the whole hash now: until the list changes, lookups then only read, so several
    // threads may look up at once.
    void IndexForSharedLookups() const
    {
        DropIndexFrom(0);
        IndexTail();
    }

private:
    bool HoldsId(std::uint32_t position, int id) const
    {
        const auto& record = items_[position];
        return record && (*record).*IdMember == id;
    }
    size_type Position(const_iterator pos) const { return size_type(pos - items_.cbegin()); }

    void DropIndexFrom(size_type pos) const
    {
        if (pos >= indexedCount_)
            return;
        positionById_.Clear();
        indexedCount_ = 0;
    }

    void IndexTail() const
    {
        if (indexedCount_ == items_.size())
            return;
        positionById_.Reserve(items_.size());
        for (; indexedCount_ < items_.size(); ++indexedCount_) {
            const auto& record = items_[indexedCount_];
            if (record)
                positionById_.Insert((*record).*IdMember, std::uint32_t(indexedCount_));
        }
    }

    Storage items_;
    // The hash covers the records at positions below indexedCount_.
    mutable record_list_detail::IdPositions positionById_;
    mutable size_type indexedCount_ = 0;
};
