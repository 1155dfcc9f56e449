#pragma once
// Index lookups that clamp or wrap, random picks and shuffles. The index rules are exact: the
// worlds, the skin managers and the skin asset providers look up indices past either end.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "library/utilities/seeded_random.h"
#include "platform/core/world.h"

namespace corvane {

class Collections {
public:
    // Below 0: the first element; at or past the count: the last. Empty: std::out_of_range.
    template <class List>
    static decltype(auto) GetClamped(List& list, int index) {
        const int count = CountOf(list);
        if (count == 0) throw std::out_of_range("GetClamped on an empty list");
        return list[static_cast<size_t>(std::clamp(index, 0, count - 1))];
    }

    // At or past the count: index modulo the count. Any negative index: the last element (not
    // a modulo: -1 and -7 alike). Empty: std::out_of_range.
    template <class List>
    static decltype(auto) GetLooped(List& list, int index) {
        const int count = CountOf(list);
        if (count == 0) throw std::out_of_range("GetLooped on an empty list");
        if (index < 0) return list[static_cast<size_t>(count - 1)];
        return list[static_cast<size_t>(index % count)];
    }

    // An element at an index drawn uniformly by the game's global generator (or the given one).
    template <class List>
    static decltype(auto) GetRandom(List& list) {
        return GetRandom(list, platform::World::Current().random());
    }
    template <class List>
    static decltype(auto) GetRandom(List& list, platform::Random& random) {
        const int count = CountOf(list);
        if (count == 0) throw std::out_of_range("GetRandom on an empty list");
        return list[static_cast<size_t>(random.Range(0, count))];
    }

    // All elements in random order: each element, in list order, draws a key in [0, 1] from the
    // global generator; then a stable sort by key.
    template <class List>
    static auto GetRandoms(const List& list) {
        return GetRandoms(list, platform::World::Current().random());
    }
    template <class List>
    static auto GetRandoms(const List& list, platform::Random& random) {
        return SortByKeys(list, [&random] { return random.Value(); });
    }
    // The same with keys from the seeded generator's Next(): the same generator state and list
    // give the same order everywhere.
    template <class List>
    static auto GetRandoms(const List& list, SeededRandom& generator) {
        return SortByKeys(list, [&generator] { return generator.Next(); });
    }

    // The position of the first element the predicate holds for, or -1.
    template <class Sequence, class Predicate>
    static int IndexOf(const Sequence& sequence, Predicate predicate) {
        int i = 0;
        for (const auto& item : sequence) {
            if (predicate(item)) return i;
            ++i;
        }
        return -1;
    }

private:
    template <class List>
    static int CountOf(const List& list) {
        return static_cast<int>(std::size(list));
    }

    template <class List, class KeyFn>
    static auto SortByKeys(const List& list, KeyFn key) {
        using T = std::decay_t<decltype(*std::begin(list))>;
        using K = decltype(key());
        std::vector<std::pair<K, T>> keyed;
        keyed.reserve(std::size(list));
        for (const auto& item : list) keyed.emplace_back(key(), item);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<T> out;
        out.reserve(keyed.size());
        for (auto& [k, item] : keyed) out.push_back(std::move(item));
        return out;
    }
};

}  // namespace corvane
