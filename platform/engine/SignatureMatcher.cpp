#include "platform/engine/SignatureMatcher.h"

#include <algorithm>
#include <utility>

namespace {

// A state with more children than this finds them through a map.
constexpr uint16_t kScanLimit = 4;

struct BuildNode {
    std::vector<std::pair<BYTE, uint32_t>> children;
    int32_t nOwn = CSignatureMatcher::kNoMatch;
};

uint32_t FindChild(const BuildNode& node, BYTE c) {
    for (const auto& [b, target] : node.children)
        if (b == c) return target;
    return 0;
}

std::vector<BuildNode> BuildTrie(const std::vector<std::string>& patterns) {
    std::vector<BuildNode> nodes(1);
    for (size_t i = 0; i < patterns.size(); ++i) {
        uint32_t s = 0;
        for (char ch : patterns[i]) {
            BYTE c = static_cast<BYTE>(ch);
            uint32_t t = FindChild(nodes[s], c);
            if (t == 0) {
                t = static_cast<uint32_t>(nodes.size());
                nodes[s].children.emplace_back(c, t);
                nodes.emplace_back();
            }
            s = t;
        }
        if (!patterns[i].empty() && nodes[s].nOwn == CSignatureMatcher::kNoMatch)
            nodes[s].nOwn = static_cast<int32_t>(i);
    }
    return nodes;
}

// The trie's nodes in breadth-first order, children sorted by byte.
std::vector<uint32_t> BreadthFirst(std::vector<BuildNode>& nodes) {
    std::vector<uint32_t> order{0};
    for (size_t i = 0; i < order.size(); ++i) {
        BuildNode& node = nodes[order[i]];
        std::sort(node.children.begin(), node.children.end());
        for (const auto& child : node.children) order.push_back(child.second);
    }
    return order;
}

int32_t Lowest(int32_t a, int32_t b) {
    if (a == CSignatureMatcher::kNoMatch) return b;
    if (b == CSignatureMatcher::kNoMatch) return a;
    return std::min(a, b);
}

}  // namespace

CSignatureMatcher::CSignatureMatcher() : m_states(1), m_byte(1, 0), m_maps(1) { m_states[0].nMap = 0; }

CSignatureMatcher::CSignatureMatcher(const std::vector<std::string>& patterns) {
    std::vector<BuildNode> nodes = BuildTrie(patterns);
    std::vector<uint32_t> order = BreadthFirst(nodes);
    const size_t nRootChildren = nodes[0].children.size();
    m_states.assign(nodes.size(), State{});
    m_byte.assign(nodes.size(), 0);
    // Children get consecutive numbers in the order their parents are numbered. The root and
    // its children always look through a map, so that the path most bytes take has no branch
    // that the data decides; the root's map is empty, as its row holds its children.
    uint32_t nNext = 1;
    for (uint32_t s = 0; s < order.size(); ++s) {
        const BuildNode& node = nodes[order[s]];
        State& st = m_states[s];
        st.nMatch = node.nOwn;
        const uint32_t nFirst = nNext;
        for (const auto& child : node.children) m_byte[nNext++] = child.first;
        if (s == 0) {
            for (uint32_t i = 0; i < nRootChildren; ++i) m_root[node.children[i].first] = nFirst + i;
            st.nMap = AddMap({});
            continue;
        }
        st.nFirstChild = nFirst;
        st.nChildren = static_cast<uint16_t>(node.children.size());
        if (s <= nRootChildren || st.nChildren > kScanLimit) st.nMap = AddMap(node.children);
    }
    // Breadth first, every failure target is shallower and so complete before its use; the
    // root's children keep the root as theirs.
    for (uint32_t s = 1; s < m_states.size(); ++s) {
        State& st = m_states[s];
        st.nMatch = Lowest(st.nMatch, m_states[st.nFail].nMatch);
        for (uint32_t t = st.nFirstChild; t < st.nFirstChild + st.nChildren; ++t)
            m_states[t].nFail = Step(st.nFail, m_byte[t]);
    }
}

int32_t CSignatureMatcher::AddMap(const std::vector<std::pair<BYTE, uint32_t>>& children) {
    ChildMap map{};
    for (const auto& child : children) map.bits[child.first >> 5] |= 1u << (child.first & 31);
    for (int w = 1; w < 8; ++w)
        map.before[w] = static_cast<uint8_t>(map.before[w - 1] + __builtin_popcount(map.bits[w - 1]));
    m_maps.push_back(map);
    return static_cast<int32_t>(m_maps.size() - 1);
}

// The root, number 0, is no state's child, so 0 means "no child".
uint32_t CSignatureMatcher::Child(const State& st, BYTE c) const {
    if (st.nMap >= 0) {
        const ChildMap& map = m_maps[static_cast<size_t>(st.nMap)];
        uint32_t word = map.bits[c >> 5], bit = 1u << (c & 31);
        return word & bit ? st.nFirstChild + map.before[c >> 5] + __builtin_popcount(word & (bit - 1)) : 0;
    }
    for (uint32_t t = st.nFirstChild; t < st.nFirstChild + st.nChildren; ++t)
        if (m_byte[t] == c) return t;
    return 0;
}

uint32_t CSignatureMatcher::Step(uint32_t s, BYTE c) const {
    for (;;) {
        const State& st = m_states[s];
        if (uint32_t t = Child(st, c)) return t;
        if (st.nFail == 0) return m_root[c];
        s = st.nFail;
    }
}

int CSignatureMatcher::Feed(uint32_t& state, const BYTE* pData, size_t cbData) const {
    uint32_t s = state;
    for (size_t i = 0; i < cbData; ++i) {
        s = Step(s, pData[i]);
        if (m_states[s].nMatch != kNoMatch) {
            state = s;
            return m_states[s].nMatch;
        }
    }
    state = s;
    return kNoMatch;
}
