// The multi-pattern matcher: one automaton over every signature, fed the data in one pass.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/PrefixFilter.h"

// An Aho-Corasick automaton, lean enough for bases of long signatures: a state costs a byte of
// flags and the byte that leads into it. The states of the first three levels come first; the
// deeper ones are numbered in depth-first order, so that a state's first child is the next
// state and a chain of single children, most of a long signature, needs no pointer. Further
// children live in a hashed edge table, the root's transitions in a row of their own and those
// of its children in a table by two bytes. Failure links are kept for the first levels and for
// the few deeper states whose link leads deeper than them; any other link leads to the state
// that the last three bytes of the state's string reach from the root, which the data just
// read holds. Each failure step is paid for by an earlier forward step, so a byte costs
// amortised constant time whatever the number of patterns.
//
class CSignatureMatcher {
public:
    static constexpr int kNoMatch = -1;

    CSignatureMatcher() = default;
    explicit CSignatureMatcher(const std::vector<std::string>& patterns);

    // Feeds the bytes from state on and returns the index of the first pattern whose
    // occurrence ends within them (of several ending at the same byte, the lowest index), or
    // kNoMatch; state then stands after the last byte, so that data can come in pieces.
    int Feed(uint32_t& state, const BYTE* pData, size_t cbData) const;

private:
    // A state's flags.
    static constexpr BYTE kFirstChild = 1 << 0;    // the next state is its child
    static constexpr BYTE kMoreChildren = 1 << 1;  // children in the edge table
    static constexpr BYTE kOutput = 1 << 2;        // a pattern ends here or down the failure links
    static constexpr BYTE kShallow = 1 << 3;       // shallower than the filter's key
    static constexpr BYTE kLinked = 1 << 4;        // the failure link is known, while building

    struct Edge {
        uint32_t nFrom = 0;  // 0, the root, marks a free slot: its edges are in m_root
        uint32_t nTo = 0;
        BYTE c = 0;
    };

    // The states a pattern adds below the one its prefix ends in, numbered consecutively; while
    // they are linked, the first is the next to link.
    struct Branch {
        uint32_t nFirstState;
        uint32_t nParent;
        uint32_t nFirstDepth;
        uint32_t nLastDepth;
    };

    std::vector<Branch> BuildTrie(const std::vector<std::string>& patterns, const std::vector<uint32_t>& order,
                                  const std::vector<uint32_t>& prefix, size_t nKeyBytes);
    void KeepLinks();
    void LinkFailures(std::vector<Branch> branches);
    std::vector<Branch> LinkByDepth(std::vector<Branch> branches, uint32_t nMaxDepth);
    bool Link(uint32_t t, uint32_t nParent);
    uint32_t Child(uint32_t s, BYTE c) const;
    size_t EdgeSlot(uint32_t nFrom, BYTE c) const;
    void AddEdge(uint32_t nFrom, BYTE c, uint32_t nTo);
    uint32_t Parent(uint32_t s) const;
    // The state's failure link, its string ending where p points in a piece from pData on.
    uint32_t Failure(uint32_t s, const BYTE* pData, const BYTE* p) const;
    uint32_t Step(uint32_t s, const BYTE* pData, const BYTE* p) const;
    int Lowest(uint32_t s, const BYTE* pData, const BYTE* p) const;

    std::vector<BYTE> m_flags;
    std::vector<BYTE> m_byte;  // the byte that leads into each state
    uint32_t m_nDense = 1;     // the states of the first three levels, the root included
    // While building, every state's failure link; then the kept ones only: the first levels',
    // then the deeper ones marked in m_keptBits, m_keptBefore counting them word by word.
    std::vector<uint32_t> m_links;
    std::vector<uint32_t> m_keptBits;
    std::vector<uint32_t> m_keptBefore;
    std::vector<std::pair<uint32_t, uint32_t>> m_parents;  // child and parent of each edge in the table, by child
    std::vector<Edge> m_edges;
    // One bit an edge, at another part of its hash, so that most looks for a child that is not
    // there stay in a bitmap small enough for the cache.
    std::vector<uint32_t> m_edgeBits;
    unsigned m_nEdgeBitsShift = 32;
    std::vector<std::pair<uint32_t, int32_t>> m_ends;  // state and lowest pattern ending there, by state
    uint32_t m_root[256] = {};
    std::vector<uint32_t> m_second;  // the children of the root's children, by their two bytes
    CPrefixFilter m_filter;
};
