// Positions of a list's items by a 32-bit key, as one sorted vector: a
// system of a hundred thousand entries needs eight bytes per key, not a hash
// node each.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class KeyIndex {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    void clear() { items_.clear(); }
    void reserve(std::size_t n) { items_.reserve(n); }
    void add(std::uint32_t key, std::size_t position) {
        items_.push_back({key, static_cast<std::uint32_t>(position)});
    }
    // Sorts what was added; false when two positions share a key, with the
    // first such clash in list order: the later position and the first one.
    bool seal(std::size_t* later, std::size_t* first) {
        std::sort(items_.begin(), items_.end());
        bool clash = false;
        for (std::size_t i = 1; i < items_.size(); ++i) {
            if (items_[i].key != items_[i - 1].key) continue;
            if (!clash || items_[i].position < *later) {
                *later = items_[i].position;
                std::size_t j = i - 1;
                while (j > 0 && items_[j - 1].key == items_[i].key) --j;
                *first = items_[j].position;
            }
            clash = true;
        }
        return !clash;
    }
    std::size_t find(std::uint32_t key) const {
        auto it = std::lower_bound(items_.begin(), items_.end(), Item{key, 0});
        return it != items_.end() && it->key == key ? it->position : kNone;
    }
    bool contains(std::uint32_t key) const { return find(key) != kNone; }

private:
    struct Item {
        std::uint32_t key;
        std::uint32_t position;
        bool operator<(const Item& o) const {
            return key != o.key ? key < o.key : position < o.position;
        }
    };
    std::vector<Item> items_;
};
