// The JSON document type of the simulated system and the reading of its
// numbers, which may be JSON numbers or strings "0x1a2b" / "123".
#pragma once

#include <cstdint>
#include <string>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

// The members of an object in one vector, kept sorted by key: a document of
// a hundred thousand small objects takes less than two thirds of the memory
// of one with a tree per object, and a dump writes the keys in order, as a
// tree would. The file's objects come sorted (the tool wrote them), so a
// load only ever appends; look-ups scan a few keys.
template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
struct SortedMap : nlohmann::ordered_map<Key, T, IgnoredLess, Allocator> {
    using Base = nlohmann::ordered_map<Key, T, IgnoredLess, Allocator>;
    using Base::Base;
    using typename Base::iterator;
    using typename Base::value_type;

    template <class K>
    std::pair<iterator, bool> emplace(K&& key, T&& value) {
        auto at = place(key);
        if (at != this->end() && at->first == key) return {at, false};
        std::size_t index = static_cast<std::size_t>(at - this->begin());
        if (this->size() == this->capacity()) grow();
        this->emplace_back(std::forward<K>(key), std::move(value));
        return {settle(index), true};
    }
    template <class K>
    T& operator[](K&& key) {
        return emplace(std::forward<K>(key), T{}).first->second;
    }
    std::pair<iterator, bool> insert(value_type&& v) {
        return emplace(v.first, std::move(v.second));
    }
    std::pair<iterator, bool> insert(const value_type& v) { return emplace(v.first, T(v.second)); }
    template <class It>
    void insert(It first, It last) {
        for (; first != last; ++first) insert(*first);
    }

private:
    // A member's move copies its const key, so it may throw, and a vector
    // that grows copies such members whole, values included: a document's
    // top level would be copied with every key added. Moved one by one here,
    // one member at a time while small, so that a record of five members
    // leaves no room for eight.
    void grow() {
        std::size_t n = this->size();
        Base bigger;
        bigger.reserve(n < 8 ? n + 1 : 2 * n);
        for (value_type& v : *this) bigger.Base::Container::emplace_back(std::move(v));
        this->swap(bigger);
    }
    template <class K>
    iterator place(const K& key) {
        return std::lower_bound(this->begin(), this->end(), key,
                                [](const value_type& v, const K& k) { return v.first < k; });
    }
    // Moves the member just appended to position `index`; the keys are
    // const, so members are rebuilt in place rather than assigned.
    iterator settle(std::size_t index) {
        auto last = this->end() - 1;
        auto at = this->begin() + static_cast<std::ptrdiff_t>(index);
        if (at == last) return at;
        value_type moving{std::move(*last)};
        for (auto it = last; it != at; --it) {
            it->~value_type();
            new (&*it) value_type{std::move(*(it - 1))};
        }
        at->~value_type();
        new (&*at) value_type{std::move(moving)};
        return at;
    }
};

using Json = nlohmann::basic_json<SortedMap>;

// Reads an integer in [lo, hi] from a JSON number or a number string.
// 0 on success; 1 when the value is not a whole number at all; 2 when it is
// one but lies outside the range.
int json_integer(const Json& value, std::int64_t lo, std::int64_t hi, std::int64_t* out);

// The value of a field that has been validated, or `fallback` when absent.
std::int64_t json_field(const Json& object, const char* key, std::int64_t fallback);
std::string json_text(const Json& object, const char* key, const char* fallback);
bool json_flag(const Json& object, const char* key, bool fallback);
