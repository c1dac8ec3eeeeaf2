#include "platform/engine/SignatureMatcher.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// The non-empty patterns in byte order, equal ones by index, so that each shares its longest
// common prefix with the one before it.
// Most comparisons end within the first four bytes, compared as one number.
std::vector<uint32_t> SortedPatterns(const std::vector<std::string>& patterns) {
    std::vector<uint32_t> order, lead(patterns.size(), 0);
    for (uint32_t i = 0; i < patterns.size(); ++i) {
        if (patterns[i].empty()) continue;
        order.push_back(i);
        for (size_t k = 0; k < 4; ++k)
            lead[i] = lead[i] << 8 | (k < patterns[i].size() ? static_cast<BYTE>(patterns[i][k]) : 0);
    }
    std::sort(order.begin(), order.end(), [&patterns, &lead](uint32_t a, uint32_t b) {
        if (lead[a] != lead[b]) return lead[a] < lead[b];
        int n = patterns[a].compare(patterns[b]);
        return n != 0 ? n < 0 : a < b;
    });
    return order;
}

std::vector<uint32_t> CommonPrefixes(const std::vector<std::string>& patterns, const std::vector<uint32_t>& order) {
    std::vector<uint32_t> prefix(order.size(), 0);
    for (size_t k = 1; k < order.size(); ++k) {
        const std::string &a = patterns[order[k - 1]], &b = patterns[order[k]];
        size_t n = 0;
        while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
        prefix[k] = static_cast<uint32_t>(n);
    }
    return prefix;
}

uint32_t EdgeHash(uint32_t nFrom, BYTE c) {
    uint32_t h = nFrom * 0x9E3779B1u + c * 0x85EBCA77u;
    return h ^ h >> 15;
}

}  // namespace

CSignatureMatcher::CSignatureMatcher(const std::vector<std::string>& patterns) {
    std::vector<uint32_t> order = SortedPatterns(patterns);
    if (order.empty()) return;
    std::vector<uint32_t> prefix = CommonPrefixes(patterns, order);
    size_t nKeyBytes = CPrefixFilter::kMaxKeyBytes;
    for (uint32_t i : order) nKeyBytes = std::min(nKeyBytes, patterns[i].size());
    m_filter = CPrefixFilter(patterns, nKeyBytes);
    std::vector<Branch> branches = BuildTrie(patterns, order, prefix, nKeyBytes);
    LinkFailures(std::move(branches));
    KeepLinks();
}

// The states shallower than kDenseDepth come first, so that the ones nearly every failure
// link and scan step meets lie together; they find their children through the edge table.
// Deeper states follow in depth-first order, each first child right after its parent.
std::vector<CSignatureMatcher::Branch> CSignatureMatcher::BuildTrie(const std::vector<std::string>& patterns,
                                                                    const std::vector<uint32_t>& order,
                                                                    const std::vector<uint32_t>& prefix, size_t nKeyBytes) {
    constexpr uint32_t kDenseDepth = 4;
    // The edge table holds the children at depths 3 and kDenseDepth, and a deeper pattern's
    // first new state unless its parent is the state built last.
    size_t nStates = 1, nDense = 1, nDepth = 0, nEdges = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t nLength = patterns[order[k]].size(), nDenseEnd = std::min<size_t>(nLength, kDenseDepth - 1);
        nDepth = std::max(nDepth, nLength);
        nStates += nLength - prefix[k];
        if (nDenseEnd > prefix[k]) nDense += nDenseEnd - prefix[k];
        const size_t nEdgeEnd = std::min<size_t>(nLength, kDenseDepth), nEdgeStart = std::max<size_t>(prefix[k], 2);
        if (nEdgeEnd > nEdgeStart) nEdges += nEdgeEnd - nEdgeStart;
        if (prefix[k] >= kDenseDepth && prefix[k] < nLength && prefix[k] < patterns[order[k - 1]].size()) ++nEdges;
    }
    m_flags.assign(nStates, 0);
    m_byte.assign(nStates, 0);
    m_links.assign(nStates, 0);
    m_nDense = static_cast<uint32_t>(nDense);
    size_t nSlots = 4;
    while (nSlots < 2 * nEdges) nSlots <<= 1;
    m_edges.assign(nSlots, Edge{});
    m_edgeBits.assign(nSlots / 4, 0);  // 16 bits an edge at most
    m_nEdgeBitsShift = 32 - __builtin_ctz(nSlots * 8);
    m_second.assign(256 * 256, 0);
    m_flags[0] = kShallow | kLinked;
    std::vector<Branch> branches;
    std::vector<uint32_t> path(nDepth + 1, 0);  // the states of the pattern before
    uint32_t nNextDense = 1, nNextDeep = static_cast<uint32_t>(nDense);
    for (size_t k = 0; k < order.size(); ++k) {
        const std::string& pattern = patterns[order[k]];
        const uint32_t nLength = static_cast<uint32_t>(pattern.size());
        for (uint32_t d = prefix[k] + 1; d <= nLength; ++d) {
            const uint32_t t = d < kDenseDepth ? nNextDense++ : nNextDeep++, nParent = path[d - 1];
            const BYTE c = static_cast<BYTE>(pattern[d - 1]);
            m_byte[t] = c;
            if (nParent == 0)
                m_root[c] = t;
            else if (d == 2)
                m_second[m_byte[nParent] << 8 | c] = t;
            else if (d > kDenseDepth && nParent == t - 1)
                m_flags[nParent] |= kFirstChild;
            else
                AddEdge(nParent, c, t);
            if (d < nKeyBytes) m_flags[t] |= kShallow;
            if (d == prefix[k] + 1 || d == kDenseDepth)
                branches.push_back({t, nParent, d, d < kDenseDepth ? std::min(nLength, kDenseDepth - 1) : nLength});
            path[d] = t;
        }
        const uint32_t nEnd = path[nLength];
        if (m_ends.empty() || m_ends.back().first != nEnd) {
            m_flags[nEnd] |= kOutput;
            m_ends.emplace_back(nEnd, static_cast<int32_t>(order[k]));
        }
    }
    std::sort(m_ends.begin(), m_ends.end());
    std::sort(m_parents.begin(), m_parents.end());
    return branches;
}

// A state's failure link is found through shallower states only, so the states are linked
// depth by depth. Across all branches at once, though, each depth touches every branch's
// memory; so only the shallow depths, where nearly all failure links of ordinary signatures
// end, go that way. Then the branches are linked in groups small enough for the cache, and a
// branch whose failure path meets a state not linked yet waits for a last pass over all that
// waited, which can meet none.
void CSignatureMatcher::LinkFailures(std::vector<Branch> branches) {
    constexpr uint32_t kShallowDepth = 8;
    constexpr uint32_t kGroupStates = 1u << 15;
    std::vector<Branch> rest = LinkByDepth(std::move(branches), kShallowDepth), waiting;
    std::sort(rest.begin(), rest.end(), [](const Branch& a, const Branch& b) { return a.nFirstState < b.nFirstState; });
    for (size_t k = 0; k < rest.size();) {
        size_t nEnd = k;
        while (nEnd < rest.size() && rest[nEnd].nFirstState - rest[k].nFirstState < kGroupStates) ++nEnd;
        std::vector<Branch> left = LinkByDepth(std::vector<Branch>(rest.begin() + k, rest.begin() + nEnd), UINT32_MAX);
        waiting.insert(waiting.end(), left.begin(), left.end());
        k = nEnd;
    }
    if (!LinkByDepth(std::move(waiting), UINT32_MAX).empty()) throw std::logic_error("unlinked automaton states");
}

// Links the branches' states depth by depth, up to nMaxDepth; returns each branch that goes
// deeper or meets a state not linked yet, from its next state on.
std::vector<CSignatureMatcher::Branch> CSignatureMatcher::LinkByDepth(std::vector<Branch> branches, uint32_t nMaxDepth) {
    std::stable_sort(branches.begin(), branches.end(),
                     [](const Branch& a, const Branch& b) { return a.nFirstDepth < b.nFirstDepth; });
    std::vector<Branch> active, rest;
    size_t nNext = 0;
    for (uint32_t d = branches.empty() ? 0 : branches[0].nFirstDepth; nNext < branches.size() || !active.empty(); ++d) {
        if (d > nMaxDepth) {
            rest.insert(rest.end(), active.begin(), active.end());
            rest.insert(rest.end(), branches.begin() + nNext, branches.end());
            break;
        }
        while (nNext < branches.size() && branches[nNext].nFirstDepth == d) active.push_back(branches[nNext++]);
        size_t nKept = 0;
        for (size_t i = 0; i < active.size(); ++i) {
            Branch b = active[i];
            if (!Link(b.nFirstState, b.nParent)) {
                rest.push_back(b);
            } else if (b.nFirstDepth < b.nLastDepth) {
                active[nKept++] = {b.nFirstState + 1, b.nFirstState, b.nFirstDepth + 1, b.nLastDepth};
            }
        }
        active.resize(nKept);
    }
    return rest;
}

// Sets the state's failure link and output, or returns false when a state on the way is not
// linked yet. Every linked state links to a linked one, so only the target needs a look.
bool CSignatureMatcher::Link(uint32_t t, uint32_t nParent) {
    if (!(m_flags[nParent] & kLinked)) return false;
    uint32_t nFail = 0;
    if (nParent != 0) {
        const BYTE c = m_byte[t];
        uint32_t s = m_links[nParent];
        for (; s != 0; s = m_links[s])
            if ((nFail = Child(s, c)) != 0) break;
        if (s == 0) nFail = m_root[c];
        if (!(m_flags[nFail] & kLinked)) return false;
    }
    m_links[t] = nFail;
    m_flags[t] |= kLinked | (m_flags[nFail] & kOutput);
    return true;
}

// Keeps the links of the first levels, numbered first, and of the deeper states that link
// deeper than the first levels; the others follow from the data.
void CSignatureMatcher::KeepLinks() {
    const size_t nWords = m_links.size() / 32 + 1;
    m_keptBits.assign(nWords, 0);
    m_keptBefore.assign(nWords, 0);
    size_t nKept = 0;
    for (uint32_t s = 0; s < m_links.size(); ++s) {
        if (s % 32 == 0) m_keptBefore[s / 32] = static_cast<uint32_t>(nKept);
        if (s < m_nDense || m_links[s] >= m_nDense) {
            m_keptBits[s / 32] |= 1u << (s % 32);
            m_links[nKept++] = m_links[s];
        }
    }
    m_links.resize(nKept);
    m_links.shrink_to_fit();
}

// The slot holding the edge, or the free slot where it would go.
size_t CSignatureMatcher::EdgeSlot(uint32_t nFrom, BYTE c) const {
    const size_t nMask = m_edges.size() - 1;
    for (size_t i = EdgeHash(nFrom, c) & nMask;; i = (i + 1) & nMask) {
        const Edge& e = m_edges[i];
        if (e.nFrom == 0 || (e.nFrom == nFrom && e.c == c)) return i;
    }
}

void CSignatureMatcher::AddEdge(uint32_t nFrom, BYTE c, uint32_t nTo) {
    const uint32_t nBit = EdgeHash(nFrom, c) >> m_nEdgeBitsShift;
    m_edgeBits[nBit >> 5] |= 1u << (nBit & 31);
    Edge& e = m_edges[EdgeSlot(nFrom, c)];
    e.nFrom = nFrom;
    e.nTo = nTo;
    e.c = c;
    m_flags[nFrom] |= kMoreChildren;
    m_parents.emplace_back(nTo, nFrom);
}

// The root, number 0, is no state's child, so 0 means "no child".
uint32_t CSignatureMatcher::Child(uint32_t s, BYTE c) const {
    const BYTE w = m_flags[s];
    if ((w & kFirstChild) && m_byte[s + 1] == c) return s + 1;
    if (w & kMoreChildren) {
        const uint32_t nBit = EdgeHash(s, c) >> m_nEdgeBitsShift;
        if (!(m_edgeBits[nBit >> 5] >> (nBit & 31) & 1)) return 0;
        const Edge& e = m_edges[EdgeSlot(s, c)];
        if (e.nFrom != 0) return e.nTo;
    }
    return m_root[m_byte[s]] == s ? m_second[m_byte[s] << 8 | c] : 0;
}

// A state that is no first child is a child in the edge table; its parent is there too.
uint32_t CSignatureMatcher::Parent(uint32_t s) const {
    if (m_flags[s - 1] & kFirstChild) return s - 1;
    return std::lower_bound(m_parents.begin(), m_parents.end(), std::make_pair(s, 0u))->second;
}

uint32_t CSignatureMatcher::Failure(uint32_t s, const BYTE* pData, const BYTE* p) const {
    if (s < m_nDense) return m_links[s];
    const uint32_t nWord = s / 32, nBit = 1u << (s % 32);
    if (m_keptBits[nWord] & nBit)
        return m_links[m_keptBefore[nWord] + static_cast<uint32_t>(__builtin_popcount(m_keptBits[nWord] & (nBit - 1)))];
    // The last three bytes: in the piece, or at its beginning up the trie. From the root they
    // meet only states of the first levels, whose links are kept.
    BYTE last[3];
    if (p - pData >= 3) {
        std::memcpy(last, p - 3, 3);
    } else {
        for (uint32_t t = s, i = 3; i-- > 0;) {
            last[i] = m_byte[t];
            if (i > 0) t = Parent(t);
        }
    }
    uint32_t f = 0;
    for (const BYTE& c : last) f = Step(f, &c, &c);
    return f;
}

// Takes the byte at p, the state's string ending there.
uint32_t CSignatureMatcher::Step(uint32_t s, const BYTE* pData, const BYTE* p) const {
    for (; s != 0; s = Failure(s, pData, p))
        if (uint32_t t = Child(s, *p)) return t;
    return m_root[*p];
}

// The lowest pattern ending at the state or down its failure links.
int CSignatureMatcher::Lowest(uint32_t s, const BYTE* pData, const BYTE* p) const {
    int nLowest = kNoMatch;
    for (; s != 0 && (m_flags[s] & kOutput); s = Failure(s, pData, p)) {
        auto it = std::lower_bound(m_ends.begin(), m_ends.end(), std::make_pair(s, int32_t(kNoMatch)));
        if (it != m_ends.end() && it->first == s && (nLowest == kNoMatch || it->second < nLowest))
            nLowest = it->second;
    }
    return nLowest;
}

int CSignatureMatcher::Feed(uint32_t& state, const BYTE* pData, size_t cbData) const {
    const size_t nKeyBytes = m_filter.KeyBytes();
    if (nKeyBytes == 0) return kNoMatch;
    const BYTE* const pEnd = pData + cbData;
    // The filter looks back nKeyBytes - 1 positions, which must lie in this piece.
    const BYTE* pResume = pData + std::min(nKeyBytes - 1, cbData);
    uint32_t s = state;
    for (const BYTE* p = pData; p < pEnd; ++p) {
        if (p >= pResume && (m_flags[s] & kShallow) && pEnd - p >= static_cast<ptrdiff_t>(CPrefixFilter::kMaxKeyBytes)) {
            const BYTE* pStart = m_filter.Find(p - (nKeyBytes - 1), pEnd);
            if (!pStart) {
                // Only the last positions, too close to the end for the filter, may start one.
                s = 0;
                p = pEnd - (CPrefixFilter::kMaxKeyBytes - 1);
                pResume = pEnd;
            } else if (pStart >= p) {
                s = 0;
                p = pStart;
                pResume = pStart + nKeyBytes;
            } else {
                // An occurrence may have begun behind: the automaton runs on past its key.
                pResume = pStart + nKeyBytes;
            }
        }
        s = Step(s, pData, p);
        if (m_flags[s] & kOutput) {
            state = s;
            return Lowest(s, pData, p + 1);
        }
    }
    state = s;
    return kNoMatch;
}
