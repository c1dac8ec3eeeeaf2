// The filter that finds where a signature may start: a hashed set of their first bytes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Holds the first KeyBytes() bytes of every pattern as bits of a hashed bitmap, about 64 bits
// a pattern, so that nearly every position of ordinary data fails one probe; a position that
// passes is looked up among the keys themselves. With few distinct leading byte pairs, an SSE2
// compare of 16 positions at once comes before the probe.
class CPrefixFilter {
public:
    // The longest key; four bytes are read at each probed position.
    static constexpr size_t kMaxKeyBytes = 4;

    CPrefixFilter() = default;
    // Every pattern is at least nKeyBytes (1 to kMaxKeyBytes) long.
    CPrefixFilter(const std::vector<std::string>& patterns, size_t nKeyBytes);

    size_t KeyBytes() const { return m_nKeyBytes; }
    // The first position from pFrom on, of those with kMaxKeyBytes bytes before pEnd, where a
    // pattern's key starts; nullptr when there is none.
    const BYTE* Find(const BYTE* pFrom, const BYTE* pEnd) const;

private:
    static constexpr size_t kMaxLeads = 4;

    uint32_t Key(const BYTE* p) const;
    static uint32_t Hash(uint32_t key) { return key * 0x9E3779B1u; }
    static uint32_t Has(const std::vector<uint32_t>& bits, uint32_t h) { return bits[h >> 5] >> (h & 31) & 1; }
    static void Set(std::vector<uint32_t>& bits, uint32_t h) { bits[h >> 5] |= 1u << (h & 31); }
    size_t KeySlot(uint32_t key) const;
    // The bitmap's answer: false when no key starts at p.
    uint32_t Probe(const BYTE* p) const { return Has(m_bits, Hash(Key(p)) >> m_nShift); }
    bool IsKey(const BYTE* p) const;
    bool Test(const BYTE* p) const { return Probe(p) && IsKey(p); }
    const BYTE* FindByLeads(const BYTE* pFrom, const BYTE* pEnd) const;

    size_t m_nKeyBytes = 0;
    uint32_t m_keyMask = 0;
    unsigned m_nShift = 32;
    std::vector<uint32_t> m_bits;
    // The keys in open addressing; 0 marks a free slot, so the key 0 has a flag of its own.
    std::vector<uint32_t> m_keys;
    unsigned m_nKeyShift = 32;
    bool m_bZeroKey = false;
    // Every first byte pair of a pattern, one bit each; empty when too many pairs would pass.
    std::vector<uint32_t> m_pairs;
    // The distinct first bytes (one-byte keys) or first byte pairs, when few enough to compare.
    std::vector<std::pair<BYTE, BYTE>> m_leads;
};
