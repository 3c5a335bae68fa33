// Containers for the inference indexes. An inventory of tens of thousands of rows builds
// hundreds of thousands of index entries; a node-based map with a vector per key spends
// more time allocating and freeing them than the rules spend reading them. These keep
// everything in a few flat arrays.
#pragma once

#include "core/ingest/text_arena.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::analysis {

using ingest::TextArena;

inline std::uint64_t mix64(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

// Open addressing with linear probing; keys are never removed. Keys and values are small
// and copyable (views, integers, index spans).
template <typename Key, typename Value, typename Hash> class FlatMap {
public:
    explicit FlatMap(std::size_t expected = 8) { resize(capacity_for(expected)); }

    Value* find(const Key& key) { return const_cast<Value*>(std::as_const(*this).find(key)); }

    const Value* find(const Key& key) const {
        for (std::size_t i = slot_of(key);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (!s.used) return nullptr;
            if (s.key == key) return &s.value;
        }
    }

    // The value under `key`, added as `value` when absent; true when it was added.
    std::pair<Value*, bool> try_emplace(const Key& key, const Value& value) {
        if ((size_ + 1) * 2 > slots_.size()) resize(slots_.size() * 2);
        for (std::size_t i = slot_of(key);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (!s.used) {
                s = Slot{key, value, true};
                ++size_;
                return {&s.value, true};
            }
            if (s.key == key) return {&s.value, false};
        }
    }

    void reserve(std::size_t expected) {
        const std::size_t wanted = capacity_for(expected);
        if (wanted > slots_.size()) resize(wanted);
    }

private:
    struct Slot {
        Key key{};
        Value value{};
        bool used = false;
    };

    static std::size_t capacity_for(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        return capacity;
    }

    std::size_t slot_of(const Key& key) const {
        return static_cast<std::size_t>(mix64(Hash{}(key))) & mask_;
    }

    void resize(std::size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        mask_ = capacity - 1;
        size_ = 0;
        for (const Slot& s : old)
            if (s.used) try_emplace(s.key, s.value);
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0, size_ = 0;
};

// Rows under a key, in the order they were added, chained through one array instead of
// a container per key.
template <typename Key, typename Hash> class Groups {
public:
    using Row = std::uint32_t;

    void reserve(std::size_t keys, std::size_t entries) {
        spans_.reserve(keys);
        entries_.reserve(entries);
    }

    void add(const Key& key, Row row) {
        const auto entry = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back({row, kEnd});
        auto [span, added] = spans_.try_emplace(key, Span{entry, entry});
        if (added) return;
        entries_[span->last].next = entry;
        span->last = entry;
    }

    // Calls visit(row) for every row under `key`, in the order they were added.
    template <typename Visit> void for_each(const Key& key, Visit visit) const {
        const Span* span = spans_.find(key);
        if (!span) return;
        for (std::uint32_t e = span->first; e != kEnd; e = entries_[e].next)
            visit(entries_[e].row);
    }

    // The row added last under `key`, if any.
    const Row* last(const Key& key) const {
        const Span* span = spans_.find(key);
        return span ? &entries_[span->last].row : nullptr;
    }

private:
    static constexpr std::uint32_t kEnd = UINT32_MAX;
    struct Span {
        std::uint32_t first = 0, last = 0;
    };
    struct Entry {
        Row row;
        std::uint32_t next;
    };
    FlatMap<Key, Span, Hash> spans_;
    std::vector<Entry> entries_;
};

struct ViewHash {
    std::size_t operator()(std::string_view s) const noexcept {
        return std::hash<std::string_view>{}(s);
    }
};

struct IntegerHash {
    std::size_t operator()(std::uint64_t v) const noexcept { return static_cast<std::size_t>(v); }
};

} // namespace vantrel::analysis
