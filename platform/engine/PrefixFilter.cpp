#include "platform/engine/PrefixFilter.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// Bits of the bitmap per pattern, and the bitmap's largest size (2^23 bits, 1 MB).
constexpr size_t kBitsPerPattern = 64;
constexpr unsigned kMaxBitsLog2 = 23;
// A first check of the byte pair pays while few positions pass it; beyond that, its branch
// costs more than the probe it saves.
constexpr size_t kMaxPairs = 1024;

uint32_t Load32(const BYTE* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

}  // namespace

CPrefixFilter::CPrefixFilter(const std::vector<std::string>& patterns, size_t nKeyBytes)
    : m_nKeyBytes(nKeyBytes), m_keyMask(nKeyBytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * nKeyBytes)) - 1) {
    unsigned nBitsLog2 = 5, nKeysLog2 = 1;
    while (nBitsLog2 < kMaxBitsLog2 && (size_t(1) << nBitsLog2) < kBitsPerPattern * patterns.size()) ++nBitsLog2;
    while ((size_t(1) << nKeysLog2) < 2 * patterns.size()) ++nKeysLog2;
    m_nShift = 32 - nBitsLog2;
    m_nKeyShift = 32 - nKeysLog2;
    m_bits.assign((size_t(1) << nBitsLog2) / 32, 0);
    m_keys.assign(size_t(1) << nKeysLog2, 0);
    m_pairs.assign(65536 / 32, 0);
    for (const std::string& pattern : patterns) {
        if (pattern.empty()) continue;
        BYTE bytes[kMaxKeyBytes] = {};
        std::memcpy(bytes, pattern.data(), m_nKeyBytes);
        const uint32_t key = Key(bytes), h = Hash(key) >> m_nShift;
        Set(m_bits, h);
        if (m_nKeyBytes > 1) Set(m_pairs, bytes[0] | bytes[1] << 8);
        if (key == 0)
            m_bZeroKey = true;
        else
            m_keys[KeySlot(key)] = key;
        std::pair<BYTE, BYTE> lead(bytes[0], m_nKeyBytes > 1 ? bytes[1] : 0);
        if (m_leads.size() <= kMaxLeads && std::find(m_leads.begin(), m_leads.end(), lead) == m_leads.end())
            m_leads.push_back(lead);
    }
    if (m_leads.size() > kMaxLeads) m_leads.clear();
    // A one-byte key is its own pair check.
    size_t nPairs = 0;
    for (uint32_t word : m_pairs) nPairs += static_cast<size_t>(__builtin_popcount(word));
    if (m_nKeyBytes == 1 || nPairs > kMaxPairs) m_pairs.clear();
}

uint32_t CPrefixFilter::Key(const BYTE* p) const { return Load32(p) & m_keyMask; }

// The slot holding the key, or the free slot where it would go.
size_t CPrefixFilter::KeySlot(uint32_t key) const {
    const size_t nMask = m_keys.size() - 1;
    for (size_t i = Hash(key) >> m_nKeyShift;; i = (i + 1) & nMask)
        if (m_keys[i] == key || m_keys[i] == 0) return i;
}

bool CPrefixFilter::IsKey(const BYTE* p) const {
    const uint32_t key = Key(p);
    return key == 0 ? m_bZeroKey : m_keys[KeySlot(key)] == key;
}

const BYTE* CPrefixFilter::Find(const BYTE* pFrom, const BYTE* pEnd) const {
    if (pEnd - pFrom < static_cast<ptrdiff_t>(kMaxKeyBytes)) return nullptr;
    const BYTE* p = m_leads.empty() ? pFrom : FindByLeads(pFrom, pEnd);
    const BYTE* const pLast = pEnd - kMaxKeyBytes;
    if (!m_pairs.empty()) {
        for (; p <= pLast; ++p)
            if (Has(m_pairs, p[0] | p[1] << 8) && Test(p)) return p;
    }
    // Four positions a round, with the filter's fields in registers; nearly every probe fails.
    const uint32_t* const pBits = m_bits.data();
    const uint32_t keyMask = m_keyMask;
    const unsigned nShift = m_nShift;
    auto probe = [pBits, keyMask, nShift](const BYTE* q) {
        const uint32_t h = Hash(Load32(q) & keyMask) >> nShift;
        return __builtin_expect(pBits[h >> 5] >> (h & 31) & 1, 0);
    };
    for (; pLast - p >= 3; p += 4) {
        if (probe(p) && IsKey(p)) return p;
        if (probe(p + 1) && IsKey(p + 1)) return p + 1;
        if (probe(p + 2) && IsKey(p + 2)) return p + 2;
        if (probe(p + 3) && IsKey(p + 3)) return p + 3;
    }
    for (; p <= pLast; ++p)
        if (Test(p)) return p;
    return nullptr;
}

// Returns the first position that passes the leading bytes and the probe, or the first
// position of the tail too short for a 16-byte block.
const BYTE* CPrefixFilter::FindByLeads(const BYTE* pFrom, const BYTE* pEnd) const {
    __m128i first[kMaxLeads], second[kMaxLeads];
    for (size_t i = 0; i < m_leads.size(); ++i) {
        first[i] = _mm_set1_epi8(static_cast<char>(m_leads[i].first));
        second[i] = _mm_set1_epi8(static_cast<char>(m_leads[i].second));
    }
    const bool bPairs = m_nKeyBytes > 1;
    const BYTE* p = pFrom;
    // A block probes positions p to p + 15, which read up to p + 18.
    for (; pEnd - p >= 16 + static_cast<ptrdiff_t>(kMaxKeyBytes) - 1; p += 16) {
        __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        __m128i hits = _mm_setzero_si128();
        for (size_t i = 0; i < m_leads.size(); ++i) {
            __m128i hit = _mm_cmpeq_epi8(v0, first[i]);
            if (bPairs) hit = _mm_and_si128(hit, _mm_cmpeq_epi8(v1, second[i]));
            hits = _mm_or_si128(hits, hit);
        }
        for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0; mask &= mask - 1)
            if (Test(p + __builtin_ctz(mask))) return p + __builtin_ctz(mask);
    }
    return p;
}
