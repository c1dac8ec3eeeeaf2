// The multi-pattern matcher: one automaton over every signature, fed the data in one pass.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/PrefixFilter.h"

// An Aho-Corasick automaton, lean enough for bases of long signatures: each state costs one
// word (failure link and flags) and one byte. The states of the first three levels come
// first; the deeper ones are numbered in depth-first order, so that a state's first child is
// the next state and a chain of single children, most of a long signature, needs no pointer.
// Further children live in a hashed edge table, the root's transitions in a row of their own
// and those of its children in a table by two bytes. Each failure step is paid for by an
// earlier forward step, so a byte costs amortised constant time whatever the number of
// patterns.
//
// Where the automaton stands shallower than the filter's key, no occurrence in progress began
// before the key's length back; the filter then skips the positions where no pattern starts,
// and the automaton restarts at the root on the first one that may. That restart loses no
// occurrence, so the first to end and, of those ending together, the lowest index still win.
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
    // A state's word: its failure link below the flags.
    static constexpr uint32_t kFirstChild = 1u << 31;    // the next state is its child
    static constexpr uint32_t kMoreChildren = 1u << 30;  // children in the edge table
    static constexpr uint32_t kOutput = 1u << 29;        // a pattern ends here or down the failure links
    static constexpr uint32_t kShallow = 1u << 28;       // shallower than the filter's key
    static constexpr uint32_t kLinked = 1u << 27;        // the failure link is set
    static constexpr uint32_t kLinkMask = kLinked - 1;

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
    void LinkFailures(std::vector<Branch> branches);
    std::vector<Branch> LinkByDepth(std::vector<Branch> branches, uint32_t nMaxDepth);
    bool Link(uint32_t t, uint32_t nParent);
    uint32_t Child(uint32_t s, BYTE c) const;
    size_t EdgeSlot(uint32_t nFrom, BYTE c) const;
    void AddEdge(uint32_t nFrom, BYTE c, uint32_t nTo);
    uint32_t Step(uint32_t s, BYTE c) const;
    int Lowest(uint32_t s) const;

    std::vector<uint32_t> m_words;
    std::vector<BYTE> m_byte;  // the byte that leads into each state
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
