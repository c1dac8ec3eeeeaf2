// The multi-pattern matcher: one automaton over every signature, fed the data in one pass.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// An Aho-Corasick automaton. States are numbered breadth first, so that the children of a
// state are consecutive and sorted by byte: a state finds its child through a 256-bit map
// when it is shallow or has many children, by a short scan otherwise. The root holds its 256
// transitions resolved. Each failure step is paid for by an earlier forward step, so a byte
// costs amortised constant time whatever the number of patterns; the small records keep the
// shallow states, where the scan of ordinary data spends its time, in the fastest cache.
class CSignatureMatcher {
public:
    static constexpr int kNoMatch = -1;

    CSignatureMatcher();
    explicit CSignatureMatcher(const std::vector<std::string>& patterns);

    // Feeds the bytes from state on and returns the index of the first pattern whose
    // occurrence ends within them (of several ending at the same byte, the lowest index), or
    // kNoMatch; state then stands after the last byte, so that data can come in pieces.
    int Feed(uint32_t& state, const BYTE* pData, size_t cbData) const;

private:
    struct State {
        uint32_t nFail = 0;
        uint32_t nFirstChild = 0;
        uint16_t nChildren = 0;
        int32_t nMap = -1;          // index of the child map, or -1: scan the child bytes
        int32_t nMatch = kNoMatch;  // lowest pattern ending here or at a failure successor
    };
    struct ChildMap {
        uint32_t bits[8];
        uint8_t before[8];  // children in the words before each word
    };

    int32_t AddMap(const std::vector<std::pair<BYTE, uint32_t>>& children);
    uint32_t Step(uint32_t s, BYTE c) const;
    uint32_t Child(const State& st, BYTE c) const;

    std::vector<State> m_states;
    std::vector<BYTE> m_byte;  // the byte that leads into each state
    std::vector<ChildMap> m_maps;
    uint32_t m_root[256] = {};  // the root's resolved transitions
};
