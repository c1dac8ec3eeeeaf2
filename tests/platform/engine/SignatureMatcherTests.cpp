// The matcher against its rule: the occurrence that ends first decides, of several ending at
// the same byte the pattern listed first, however the data is cut into pieces.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/engine/SignatureMatcher.h"

namespace {

using Patterns = std::vector<std::string>;

// The rule itself, by brute force.
int NaiveFirstMatch(const Patterns& patterns, const std::string& data) {
    for (size_t end = 1; end <= data.size(); ++end)
        for (size_t i = 0; i < patterns.size(); ++i) {
            const std::string& p = patterns[i];
            if (!p.empty() && p.size() <= end && data.compare(end - p.size(), p.size(), p) == 0) return static_cast<int>(i);
        }
    return CSignatureMatcher::kNoMatch;
}

// Feeds the data in pieces of the given sizes, the last one repeated to the end. Each piece is
// copied into one buffer, as a file's pieces are read, so the bytes before a piece are not the
// data's.
int FeedInPieces(const CSignatureMatcher& matcher, const std::string& data, const std::vector<size_t>& sizes) {
    uint32_t state = 0;
    std::vector<BYTE> buffer;
    for (size_t offset = 0, k = 0; offset < data.size(); ++k) {
        size_t cb = std::min(sizes[std::min(k, sizes.size() - 1)], data.size() - offset);
        buffer.assign(8, 0xEE);
        buffer.insert(buffer.end(), data.begin() + offset, data.begin() + offset + cb);
        int nMatch = matcher.Feed(state, buffer.data() + 8, cb);
        if (nMatch != CSignatureMatcher::kNoMatch) return nMatch;
        offset += cb;
    }
    return CSignatureMatcher::kNoMatch;
}

std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    while (n--) out += s;
    return out;
}

}  // namespace

TEST(SignatureMatcher, FirstEndingThenFirstListed) {
    const std::string longPrefix = Repeat("0123456789abcdef", 63);
    struct Case {
        const char* pszCase;
        Patterns patterns;
        std::string data;
        int nExpected;
    } cases[] = {
        {"shared prefixes", {"abcdx", "abcdy", "abcdz"}, "..abcdy..abcdx", 1},
        {"a pattern inside a longer one's prefix", {"abcdefgh", "cdef"}, "abcdefgh", 1},
        {"same end: the shorter listed first", {"defg", "abcdefg"}, "abcdefg", 0},
        {"same end: the longer listed first", {"abcdefg", "defg"}, "abcdefg", 0},
        {"a duplicate: the first of the two", {"wxyz", "klmn", "klmn"}, "--klmn--wxyz", 1},
        {"overlapping: the failure link keeps the later start", {"aaab", "aab"}, "aaaab", 0},
        {"a prefix of another ends first", {"abcdef", "abcd"}, "abcdef", 1},
        {"a failed long candidate hides no short one", {"abcdefgh", "defz"}, "abcdefzz", 1},
        {"one-byte and long patterns together", {"qwertyuiop", "\x7f"}, "qwerty\x7fuiop", 1},
        {"zero bytes", {std::string(5, '\0'), "nothing"}, std::string("x") + std::string(6, '\0'), 0},
        {"a match in the last three bytes", {"wxyz"}, "123456789wxyz", 0},
        {"a match in the first bytes", {"wxyz"}, "wxyz123456789", 0},
        {"a short buffer", {"xyz"}, "xyz", 0},
        {"long signatures sharing a long prefix", {longPrefix + "AAAA", longPrefix + "BBBB"},
         longPrefix + "AAAB" + longPrefix + "BBBB", 1},
        {"no match", {"abcd", "efgh"}, "abcabdefgefh", CSignatureMatcher::kNoMatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszCase);
        ASSERT_EQ(NaiveFirstMatch(c.patterns, c.data), c.nExpected) << "the case itself";
        CSignatureMatcher matcher(c.patterns);
        for (size_t cbPiece : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(65536)})
            EXPECT_EQ(FeedInPieces(matcher, c.data, {cbPiece}), c.nExpected) << "pieces of " << cbPiece;
    }
}

// A deep state whose failure link leads far ahead in the automaton, past 40,000 states of
// other signatures: the output found down that link must still be seen.
TEST(SignatureMatcher, AFailureLinkFarAheadKeepsItsOutput) {
    std::mt19937 rng(3);
    const std::string tail = "cdefghijklmnopqrstuvwx";
    Patterns patterns = {"a" + tail, tail + "z", tail.substr(5, 5)};  // the last ends inside the first
    for (int i = 0; i < 40; ++i) {
        std::string filler(1000, 'b');
        for (size_t k = 1; k < filler.size(); ++k) filler[k] = static_cast<char>('0' + rng() % 10);
        patterns.push_back(filler);
    }
    const std::string data = "a" + tail.substr(0, 10) + "#";
    ASSERT_EQ(NaiveFirstMatch(patterns, data), 2);
    CSignatureMatcher matcher(patterns);
    EXPECT_EQ(FeedInPieces(matcher, data, {data.size()}), 2);
}

TEST(SignatureMatcher, NoPatternsFindNothing) {
    for (const Patterns& patterns : {Patterns{}, Patterns{""}}) {
        CSignatureMatcher matcher(patterns);
        EXPECT_EQ(FeedInPieces(matcher, std::string(100, 'a'), {7}), CSignatureMatcher::kNoMatch);
    }
    EXPECT_EQ(FeedInPieces(CSignatureMatcher(), "abc", {1}), CSignatureMatcher::kNoMatch);
}

// Random signature sets, from one to thousands, over small and full alphabets, with
// occurrences (some cut short) planted in random data that is fed in random pieces.
TEST(SignatureMatcher, MatchesANaiveSearchOnRandomSets) {
    std::mt19937 rng(20240115);
    auto random = [&rng](size_t n, unsigned nAlphabet) {
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(rng() % nAlphabet);
        return s;
    };
    struct Shape {
        size_t nPatterns;
        size_t nMinLength, nMaxLength;
        unsigned nAlphabet;
    } shapes[] = {
        {1, 4, 70, 256}, {3, 1, 6, 3}, {12, 2, 8, 4}, {40, 3, 12, 16}, {300, 4, 16, 256},
        {2000, 5, 40, 256}, {3000, 6, 12, 8}, {50, 900, 1024, 2},
    };
    for (const Shape& shape : shapes) {
        for (int nSet = 0; nSet < 4; ++nSet) {
            Patterns patterns;
            for (size_t i = 0; i < shape.nPatterns; ++i)
                patterns.push_back(random(shape.nMinLength + rng() % (shape.nMaxLength - shape.nMinLength + 1), shape.nAlphabet));
            CSignatureMatcher matcher(patterns);
            for (int nData = 0; nData < 8; ++nData) {
                std::string data = random(rng() % 3000, shape.nAlphabet);
                for (int nPlanted = rng() % 4; nPlanted > 0; --nPlanted) {
                    std::string planted = patterns[rng() % patterns.size()];
                    planted.resize(planted.size() - rng() % 2);
                    data.insert(rng() % (data.size() + 1), planted);
                }
                SCOPED_TRACE(testing::Message() << shape.nPatterns << " patterns, set " << nSet << ", data " << nData);
                const int nExpected = NaiveFirstMatch(patterns, data);
                EXPECT_EQ(FeedInPieces(matcher, data, {data.size() + 1}), nExpected);
                EXPECT_EQ(FeedInPieces(matcher, data, {1 + rng() % 7, 1 + rng() % 300, 1 + rng() % 50}), nExpected);
            }
        }
    }
}
