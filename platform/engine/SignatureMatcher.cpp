#include "platform/engine/SignatureMatcher.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <string_view>

namespace {

// The non-empty patterns in byte order, equal ones by index, so that each shares its longest
// common prefix with the one before it.
std::vector<uint32_t> SortedPatterns(const std::vector<std::string>& patterns) {
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < patterns.size(); ++i)
        if (!patterns[i].empty()) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&patterns](uint32_t a, uint32_t b) { return patterns[a] < patterns[b]; });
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
    LinkFailures(branches);
}

std::vector<CSignatureMatcher::Branch> CSignatureMatcher::BuildTrie(const std::vector<std::string>& patterns,
                                                 const std::vector<uint32_t>& order,
                                                 const std::vector<uint32_t>& prefix, size_t nKeyBytes) {
    // A pattern's first new state is an extra child unless its parent is the last state built.
    size_t nStates = 1, nEdges = 0, nDepth = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t nLength = patterns[order[k]].size();
        nDepth = std::max(nDepth, nLength);
        nStates += nLength - prefix[k];
        if (prefix[k] > 0 && prefix[k] < nLength && prefix[k] < patterns[order[k - 1]].size()) ++nEdges;
    }
    if (nStates > kLinkMask) throw std::bad_alloc();
    m_words.assign(nStates, 0);
    m_byte.assign(nStates, 0);
    size_t nSlots = 1;
    while (nSlots < 2 * nEdges) nSlots <<= 1;
    if (nEdges) m_edges.assign(nSlots, Edge{});
    m_words[0] = kShallow;
    std::vector<Branch> branches;
    std::vector<uint32_t> path(nDepth + 1, 0);  // the states of the pattern before
    uint32_t nNext = 1;
    for (size_t k = 0; k < order.size(); ++k) {
        const std::string& pattern = patterns[order[k]];
        const uint32_t nLength = static_cast<uint32_t>(pattern.size());
        if (prefix[k] < nLength) branches.push_back({nNext, path[prefix[k]], prefix[k] + 1, nLength});
        for (uint32_t d = prefix[k] + 1; d <= nLength; ++d) {
            const uint32_t t = nNext++, nParent = path[d - 1];
            const BYTE c = static_cast<BYTE>(pattern[d - 1]);
            m_byte[t] = c;
            if (nParent == 0)
                m_root[c] = t;
            else if (nParent == t - 1)
                m_words[nParent] |= kFirstChild;
            else
                AddEdge(nParent, c, t);
            if (d < nKeyBytes) m_words[t] |= kShallow;
            path[d] = t;
        }
        const uint32_t nEnd = path[nLength];
        if (m_ends.empty() || m_ends.back().first != nEnd) {
            m_words[nEnd] |= kOutput;
            m_ends.emplace_back(nEnd, static_cast<int32_t>(order[k]));
        }
    }
    return branches;
}

// A state's failure link is found through shallower states only, so the states are linked
// depth by depth; a branch takes part from its first depth to its last.
void CSignatureMatcher::LinkFailures(std::vector<Branch>& branches) {
    std::stable_sort(branches.begin(), branches.end(),
                     [](const Branch& a, const Branch& b) { return a.nFirstDepth < b.nFirstDepth; });
    std::vector<Branch> active;
    size_t nNextBranch = 0;
    for (uint32_t d = 1; nNextBranch < branches.size() || !active.empty(); ++d) {
        while (nNextBranch < branches.size() && branches[nNextBranch].nFirstDepth == d)
            active.push_back(branches[nNextBranch++]);
        for (const Branch& b : active) {
            const uint32_t t = b.nFirstState + (d - b.nFirstDepth);
            const uint32_t nParent = d == b.nFirstDepth ? b.nParent : t - 1;
            const uint32_t nFail = nParent == 0 ? 0 : Step(m_words[nParent] & kLinkMask, m_byte[t]);
            m_words[t] |= nFail | (m_words[nFail] & kOutput);
        }
        active.erase(std::remove_if(active.begin(), active.end(), [d](const Branch& b) { return b.nLastDepth == d; }),
                     active.end());
    }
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
    Edge& e = m_edges[EdgeSlot(nFrom, c)];
    e.nFrom = nFrom;
    e.nTo = nTo;
    e.c = c;
    m_words[nFrom] |= kMoreChildren;
}

uint32_t CSignatureMatcher::Step(uint32_t s, BYTE c) const {
    for (; s != 0; s = m_words[s] & kLinkMask) {
        const uint32_t w = m_words[s];
        if ((w & kFirstChild) && m_byte[s + 1] == c) return s + 1;
        if (w & kMoreChildren) {
            const Edge& e = m_edges[EdgeSlot(s, c)];
            if (e.nFrom != 0) return e.nTo;
        }
    }
    return m_root[c];
}

// The lowest pattern ending at the state or down its failure links.
int CSignatureMatcher::Lowest(uint32_t s) const {
    int nLowest = kNoMatch;
    for (; s != 0 && (m_words[s] & kOutput); s = m_words[s] & kLinkMask) {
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
    const BYTE* pResume = pData + (nKeyBytes - 1);
    uint32_t s = state;
    for (const BYTE* p = pData; p < pEnd; ++p) {
        if (p >= pResume && (m_words[s] & kShallow) && pEnd - p >= static_cast<ptrdiff_t>(CPrefixFilter::kMaxKeyBytes)) {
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
        s = Step(s, *p);
        if (m_words[s] & kOutput) {
            state = s;
            return Lowest(s);
        }
    }
    state = s;
    return kNoMatch;
}
