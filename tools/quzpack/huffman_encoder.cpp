#include "huffman_encoder.hpp"

#include <algorithm>
#include <iterator>

// Package-merge: every used symbol is a coin of its weight at each of maxLength levels.
// A level's list is the leaves merged with the pairs (packages) of the list below. The
// first 2(n-1) items of the top list are taken; in each list the taken items form a
// prefix, and the packages among them take the first twice as many items of the list
// below. A symbol's code length is the number of levels at which its leaf is taken.
std::vector<uint8_t> LimitedCodeLengths(const std::vector<uint32_t>& frequencies,
                                        uint32_t maxLength) {
    std::vector<uint8_t> lengths(frequencies.size(), 0);
    std::vector<uint32_t> used;
    for (uint32_t i = 0; i < frequencies.size(); ++i)
        if (frequencies[i] > 0) used.push_back(i);
    if (used.empty()) return lengths;
    if (used.size() == 1) {
        lengths[used[0]] = 1;
        return lengths;
    }
    std::sort(used.begin(), used.end(), [&](uint32_t a, uint32_t b) {
        return frequencies[a] != frequencies[b] ? frequencies[a] < frequencies[b] : a < b;
    });
    struct Item {
        uint64_t weight;
        int32_t symbol;  // -1 for a package
    };
    std::vector<Item> leaves;
    for (uint32_t symbol : used) leaves.push_back(Item{frequencies[symbol], int32_t(symbol)});

    std::vector<std::vector<Item>> lists;
    lists.push_back(leaves);
    for (uint32_t level = 1; level < maxLength; ++level) {
        const std::vector<Item>& below = lists.back();
        std::vector<Item> packages;
        for (size_t i = 0; i + 1 < below.size(); i += 2)
            packages.push_back(Item{below[i].weight + below[i + 1].weight, -1});
        std::vector<Item> merged;
        merged.reserve(leaves.size() + packages.size());
        // Leaves first on equal weight keeps the codes as short as possible.
        std::merge(leaves.begin(), leaves.end(), packages.begin(), packages.end(),
                   std::back_inserter(merged),
                   [](const Item& a, const Item& b) { return a.weight < b.weight; });
        lists.push_back(std::move(merged));
    }
    size_t taken = 2 * (used.size() - 1);
    for (size_t level = lists.size(); level-- > 0;) {
        const std::vector<Item>& list = lists[level];
        size_t packages = 0;
        for (size_t i = 0; i < taken && i < list.size(); ++i) {
            if (list[i].symbol >= 0) {
                lengths[size_t(list[i].symbol)]++;
            } else {
                ++packages;
            }
        }
        taken = 2 * packages;
    }
    return lengths;
}

std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
    uint32_t count[16] = {};
    for (uint8_t length : lengths) count[length & 15]++;
    count[0] = 0;
    uint32_t next[16] = {};
    uint32_t code = 0;
    for (int n = 1; n < 16; ++n) {
        code = (code + count[n - 1]) << 1;
        next[n] = code;
    }
    std::vector<uint32_t> codes(lengths.size(), 0);
    for (size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i] != 0) codes[i] = next[lengths[i]]++;
    return codes;
}
