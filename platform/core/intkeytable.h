#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vardomel {

// Entries found by an integer key, all in one array: open addressing with linear probing, at
// most half full, so that a lookup touches one or two neighbouring entries and an entry costs
// no allocation of its own. Keys are spread by Fibonacci hashing, so keys that are multiples
// of a step still spread over the whole array. A removed entry's followers are shifted back,
// so no tombstones build up.
//
// Entry is a small value type with a member `key` (std::int32_t or int) and a member function
// `bool Used() const`; a default-constructed Entry is unused. An entry that FindOrAdd adds is
// an unused Entry with its key set: the caller must make it used at once.
template <typename Entry> class IntKeyTable
{
public:
    const Entry* Find(std::int32_t key) const
    {
        if (entries_.empty())
            return nullptr;
        for (std::size_t i = Home(key);; i = (i + 1) & Mask()) {
            const Entry& entry = entries_[i];
            if (!entry.Used())
                return nullptr;
            if (entry.key == key)
                return &entry;
        }
    }
    Entry* Find(std::int32_t key) { return const_cast<Entry*>(std::as_const(*this).Find(key)); }

    // The key's entry; a new one (see above) when the table holds none.
    Entry& FindOrAdd(std::int32_t key)
    {
        if ((count_ + 1) * 2 > entries_.size())
            Rehash(std::max(kFirstSize, entries_.size() * 2));
        for (std::size_t i = Home(key);; i = (i + 1) & Mask()) {
            Entry& entry = entries_[i];
            if (!entry.Used()) {
                entry = Entry{};
                entry.key = key;
                ++count_;
                return entry;
            }
            if (entry.key == key)
                return entry;
        }
    }

    // Removes an entry of this table.
    void Erase(Entry& entry)
    {
        // Backward shift: each follower in the probe run that may sit in the hole moves in.
        std::size_t hole = std::size_t(&entry - entries_.data());
        for (std::size_t i = (hole + 1) & Mask(); entries_[i].Used(); i = (i + 1) & Mask()) {
            const std::size_t home = Home(entries_[i].key);
            if (((i - home) & Mask()) >= ((i - hole) & Mask())) {
                entries_[hole] = entries_[i];
                hole = i;
            }
        }
        entries_[hole] = Entry{};
        --count_;
    }

    std::size_t Size() const { return count_; }

    // Room for count keys without growing again.
    void Reserve(std::size_t count)
    {
        std::size_t size = std::max(kFirstSize, entries_.size());
        while (count * 2 > size)
            size *= 2;
        if (size != entries_.size())
            Rehash(size);
    }

    void Clear()
    {
        entries_ = {};
        shift_ = 64;
        count_ = 0;
    }

    // Asks the memory ahead for the entry where a lookup of key starts.
    void Prefetch(std::int32_t key) const
    {
        if (!entries_.empty())
            __builtin_prefetch(&entries_[Home(key)]);
    }

private:
    static constexpr std::size_t kFirstSize = 16;

    std::size_t Mask() const { return entries_.size() - 1; }
    std::size_t Home(std::int32_t key) const
    {
        return std::size_t((std::uint64_t(std::uint32_t(key)) * 0x9E3779B97F4A7C15ull) >> shift_);
    }

    void Rehash(std::size_t size)
    {
        std::vector<Entry> old = std::exchange(entries_, std::vector<Entry>(size));
        shift_ = 64 - std::countr_zero(size);
        for (const Entry& entry : old) {
            if (!entry.Used())
                continue;
            std::size_t i = Home(entry.key);
            while (entries_[i].Used())
                i = (i + 1) & Mask();
            entries_[i] = entry;
        }
    }

    std::vector<Entry> entries_; // a power of two in size
    int shift_ = 64;             // 64 less the bits of a place in entries_
    std::size_t count_ = 0;
};

} // namespace vardomel
