// Hash rows: what a search gets back after inserts, wrap-arounds and a slide, and the
// match finder's answers with either index over the same history.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "quzpack/lz_hash_rows.hpp"
#include "quzpack/lz_match_finder.hpp"

namespace {

std::vector<uint32_t> Found(const HashRows& rows, uint32_t hash, uint32_t limit = HashRows::kWays) {
    uint32_t out[HashRows::kWays];
    const uint32_t n = rows.Find(hash, limit, out);
    return std::vector<uint32_t>(out, out + n);
}

TEST(HashRows, LatestFirstAndOnlyTheLastSixteen) {
    HashRows rows;
    rows.Reset(1024);
    const uint32_t hash = (5u << 8) | 0x42;
    // 20 inserts wrap the row once and a bit: the four oldest are gone.
    for (uint32_t pos = 100; pos < 120; ++pos) rows.Insert(hash, pos);
    std::vector<uint32_t> expected;
    for (uint32_t pos = 119; pos >= 104; --pos) expected.push_back(pos);
    EXPECT_EQ(Found(rows, hash), expected);
    EXPECT_EQ(Found(rows, hash, 3), (std::vector<uint32_t>{119, 118, 117}));
}

TEST(HashRows, TagsKeepValuesOfOneRowApart) {
    HashRows rows;
    rows.Reset(1024);
    const uint32_t a = (7u << 8) | 0x01, b = (7u << 8) | 0x02, other = (8u << 8) | 0x01;
    for (uint32_t pos = 0; pos < 6; ++pos) rows.Insert(pos % 2 ? a : b, pos);
    EXPECT_EQ(Found(rows, a), (std::vector<uint32_t>{5, 3, 1}));
    EXPECT_EQ(Found(rows, b), (std::vector<uint32_t>{4, 2, 0}));
    EXPECT_TRUE(Found(rows, other).empty());
    // An empty slot's tag is 0: a search for tag 0 finds nothing in a fresh row.
    EXPECT_TRUE(Found(rows, 9u << 8).empty());
}

TEST(HashRows, RebaseShiftsAndForgetsWhatFallsBelow) {
    HashRows rows;
    rows.Reset(1024);
    const uint32_t hash = (3u << 8) | 0x10;
    for (uint32_t pos : {10u, 5000u, 9000u}) rows.Insert(hash, pos);
    rows.Rebase(4096);
    EXPECT_EQ(Found(rows, hash), (std::vector<uint32_t>{9000 - 4096, 5000 - 4096}));
}

// Both indexes list valid matches with growing lengths; on text that repeats within the
// last few occurrences they agree on the longest one.
TEST(LzMatchFinderIndexes, RowsFindTheLongestRecentMatchAsChainsDo) {
    std::mt19937 rng(7);
    std::vector<uint8_t> data;
    std::vector<std::vector<uint8_t>> words;
    for (int w = 0; w < 40; ++w) {
        std::vector<uint8_t> word(3 + rng() % 12);
        for (uint8_t& c : word) c = uint8_t('a' + rng() % 26);
        words.push_back(word);
    }
    while (data.size() < 200000) {
        const auto& word = words[rng() % words.size()];
        data.insert(data.end(), word.begin(), word.end());
        data.push_back(' ');
    }
    LzMatchFinder chains, rows;
    chains.Reset(uint32_t(data.size()), MatchIndex::Chains);
    rows.Reset(0x400000, MatchIndex::Rows);
    ASSERT_EQ(rows.Index(), MatchIndex::Rows);
    LzMatchFinder small;
    small.Reset(uint32_t(data.size()), MatchIndex::Rows);
    EXPECT_EQ(small.Index(), MatchIndex::Chains);  // a small history keeps its chains
    chains.Append(data.data(), data.size());
    rows.Append(data.data(), data.size());
    const MatchSearchLimits limits{16, 260, 16};
    LzMatch a[LzMatchFinder::kMaxMatchesPerPosition], b[LzMatchFinder::kMaxMatchesPerPosition];
    uint32_t agreed = 0, compared = 0;
    for (uint32_t pos = 0; pos + 16 < data.size(); ++pos) {
        const uint32_t na = chains.FindMatches(pos, limits, a);
        const uint32_t nb = rows.FindMatches(pos, limits, b);
        for (uint32_t i = 0; i < nb; ++i) {
            ASSERT_LE(b[i].distance, pos);
            ASSERT_EQ(rows.MatchLength(pos, b[i].distance, b[i].length), b[i].length);
            if (i > 0) ASSERT_GT(b[i].length, b[i - 1].length);
        }
        if (na > 0 && a[na - 1].length >= 8) {
            ++compared;
            agreed += nb > 0 && b[nb - 1].length >= a[na - 1].length;
        }
    }
    ASSERT_GT(compared, 10000u);
    EXPECT_GT(agreed, compared * 95 / 100);
}

}  // namespace
