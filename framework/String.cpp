#include "framework/String.h"
#include "framework/WinApp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

struct EmptyBlock {
    LONG refs = -1;
    int length = 0;
    int capacity = 0;
    char terminator = 0;
};
EmptyBlock g_emptyBlock;

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

char* CString::EmptyData() { return &g_emptyBlock.terminator; }

CString::Data* CString::Allocate(int nCapacity) {
    auto* p = static_cast<Data*>(std::malloc(sizeof(Data) + size_t(nCapacity) + 1));
    if (!p) throw std::bad_alloc();
    p->refs = 1;
    p->length = 0;
    p->capacity = nCapacity;
    p->chars()[0] = 0;
    return p;
}

void CString::Release() {
    char* old = m_pchData;
    m_pchData = EmptyData();
    if (old == m_pchData) return;
    Data* p = reinterpret_cast<Data*>(old) - 1;
    if (InterlockedDecrement(&p->refs) == 0) std::free(p);
}

CString::CString() noexcept : m_pchData(EmptyData()) {}
CString::CString(const char* psz) : m_pchData(EmptyData()) { Assign(psz, psz ? int(std::strlen(psz)) : 0); }
CString::CString(const char* pch, int nLength) : m_pchData(EmptyData()) { Assign(pch, nLength); }
CString::CString(const std::string& s) : m_pchData(EmptyData()) { Assign(s.data(), int(s.size())); }

CString::CString(char ch, int nRepeat) : m_pchData(EmptyData()) {
    if (nRepeat <= 0) return;
    PrepareWrite(nRepeat);
    std::memset(m_pchData, ch, size_t(nRepeat));
    ReleaseBuffer(nRepeat);
}

CString::CString(const CString& other) noexcept : m_pchData(other.m_pchData) {
    if (Header()->refs >= 0) InterlockedIncrement(&Header()->refs);
}

CString::CString(CString&& other) noexcept : m_pchData(other.m_pchData) { other.m_pchData = EmptyData(); }

CString::~CString() { Release(); }

CString& CString::operator=(const CString& other) noexcept {
    if (m_pchData != other.m_pchData) {
        Release();
        m_pchData = other.m_pchData;
        if (Header()->refs >= 0) InterlockedIncrement(&Header()->refs);
    }
    return *this;
}

CString& CString::operator=(CString&& other) noexcept {
    if (this != &other) {
        Release();
        m_pchData = other.m_pchData;
        other.m_pchData = EmptyData();
    }
    return *this;
}

CString& CString::operator=(const char* psz) {
    Assign(psz, psz ? int(std::strlen(psz)) : 0);
    return *this;
}

void CString::Empty() { Release(); }

void CString::Assign(const char* pch, int nLength) {
    if (!pch || nLength <= 0) {
        Release();
        return;
    }
    // The source may live inside this string's own buffer.
    CString copy;
    copy.PrepareWrite(nLength);
    std::memcpy(copy.m_pchData, pch, size_t(nLength));
    copy.ReleaseBuffer(nLength);
    *this = std::move(copy);
}

// Makes the buffer exclusive to this string with room for nMinCapacity characters.
void CString::PrepareWrite(int nMinCapacity) {
    Data* p = Header();
    if (p->refs == 1 && p->capacity >= nMinCapacity) return;
    int capacity = std::max(nMinCapacity, p->refs == 1 ? p->capacity + p->capacity / 2 : nMinCapacity);
    Data* q = Allocate(capacity);
    std::memcpy(q->chars(), m_pchData, size_t(p->length) + 1);
    q->length = p->length;
    Release();
    m_pchData = q->chars();
}

void CString::SetAt(int nIndex, char ch) {
    PrepareWrite(GetLength());
    m_pchData[nIndex] = ch;
}

void CString::Append(const char* pch, int nLength) {
    if (!pch || nLength <= 0) return;
    int old = GetLength();
    if (pch >= m_pchData && pch <= m_pchData + old) {  // appending a part of itself
        CString part(pch, nLength);
        Append(part.m_pchData, nLength);
        return;
    }
    PrepareWrite(old + nLength);
    std::memcpy(m_pchData + old, pch, size_t(nLength));
    ReleaseBuffer(old + nLength);
}

CString& CString::operator+=(const CString& s) {
    Append(s.m_pchData, s.GetLength());
    return *this;
}
CString& CString::operator+=(const char* psz) {
    if (psz) Append(psz, int(std::strlen(psz)));
    return *this;
}
CString& CString::operator+=(char ch) {
    Append(&ch, 1);
    return *this;
}

int CString::Compare(const char* psz) const { return std::strcmp(m_pchData, psz ? psz : ""); }

int CString::CompareNoCase(const char* psz) const {
    const char* a = m_pchData;
    const char* b = psz ? psz : "";
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(FoldAscii(*a));
        unsigned char cb = static_cast<unsigned char>(FoldAscii(*b));
        if (ca != cb || ca == 0) return int(ca) - int(cb);
    }
}

CString& CString::MakeUpper() {
    PrepareWrite(GetLength());
    for (char* p = m_pchData; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
    return *this;
}

CString& CString::MakeLower() {
    PrepareWrite(GetLength());
    for (char* p = m_pchData; *p; ++p) *p = FoldAscii(*p);
    return *this;
}

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength() - nFirst); }

CString CString::Mid(int nFirst, int nCount) const {
    nFirst = std::clamp(nFirst, 0, GetLength());
    nCount = std::clamp(nCount, 0, GetLength() - nFirst);
    if (nFirst == 0 && nCount == GetLength()) return *this;
    return CString(m_pchData + nFirst, nCount);
}

CString CString::Left(int nCount) const { return Mid(0, nCount); }
CString CString::Right(int nCount) const {
    nCount = std::clamp(nCount, 0, GetLength());
    return Mid(GetLength() - nCount, nCount);
}

int CString::Find(char ch, int nStart) const {
    if (nStart < 0 || nStart >= GetLength()) return -1;
    const char* p = std::strchr(m_pchData + nStart, ch);
    return p && ch ? int(p - m_pchData) : -1;
}

int CString::Find(const char* pszSub, int nStart) const {
    if (!pszSub || nStart < 0 || nStart > GetLength()) return -1;
    const char* p = std::strstr(m_pchData + nStart, pszSub);
    return p ? int(p - m_pchData) : -1;
}

int CString::ReverseFind(char ch) const {
    const char* p = std::strrchr(m_pchData, ch);
    return p && ch ? int(p - m_pchData) : -1;
}

int CString::FindOneOf(const char* pszCharSet) const {
    size_t n = std::strcspn(m_pchData, pszCharSet ? pszCharSet : "");
    return int(n) < GetLength() ? int(n) : -1;
}

int CString::Replace(const char* pszOld, const char* pszNew) {
    int oldLen = pszOld ? int(std::strlen(pszOld)) : 0;
    if (oldLen == 0) return 0;
    int count = 0;
    CString result;
    int pos = 0;
    for (int hit; (hit = Find(pszOld, pos)) >= 0; pos = hit + oldLen, ++count) {
        result.Append(m_pchData + pos, hit - pos);
        result += pszNew;
    }
    if (count == 0) return 0;
    result.Append(m_pchData + pos, GetLength() - pos);
    *this = std::move(result);
    return count;
}

int CString::Replace(char chOld, char chNew) {
    int count = 0;
    for (int i = 0; i < GetLength(); ++i)
        if (m_pchData[i] == chOld) {
            SetAt(i, chNew);
            ++count;
        }
    return count;
}

CString& CString::TrimLeft() {
    int n = 0;
    while (n < GetLength() && std::isspace(static_cast<unsigned char>(m_pchData[n]))) ++n;
    if (n) *this = Mid(n);
    return *this;
}

CString& CString::TrimRight() {
    int n = GetLength();
    while (n > 0 && std::isspace(static_cast<unsigned char>(m_pchData[n - 1]))) --n;
    if (n != GetLength()) *this = Left(n);
    return *this;
}

void CString::FormatV(const char* pszFormat, va_list args) {
    va_list probe;
    va_copy(probe, args);
    int n = std::vsnprintf(nullptr, 0, pszFormat, probe);
    va_end(probe);
    if (n <= 0) {
        Empty();
        return;
    }
    CString result;
    std::vsnprintf(result.GetBuffer(n), size_t(n) + 1, pszFormat, args);
    result.ReleaseBuffer(n);
    *this = std::move(result);
}

void CString::Format(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::AppendFormat(const char* pszFormat, ...) {
    CString tail;
    va_list args;
    va_start(args, pszFormat);
    tail.FormatV(pszFormat, args);
    va_end(args);
    *this += tail;
}

bool CString::LoadString(UINT nID, HMODULE hModule) {
    // String tables are stored as UTF-16; one conversion to the ANSI code page.
    const wchar_t* text = nullptr;
    int n = ::LoadStringW(hModule ? hModule : AfxGetInstanceHandle(), nID, reinterpret_cast<LPWSTR>(&text), 0);
    if (n <= 0 || !text) return false;
    int bytes = ::WideCharToMultiByte(CP_ACP, 0, text, n, nullptr, 0, nullptr, nullptr);
    CString result;
    ::WideCharToMultiByte(CP_ACP, 0, text, n, result.GetBuffer(bytes), bytes, nullptr, nullptr);
    result.ReleaseBuffer(bytes);
    *this = std::move(result);
    return true;
}

char* CString::GetBuffer(int nMinLength) {
    PrepareWrite(std::max(nMinLength, GetLength()));
    return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength) {
    if (Header()->refs < 0) return;  // the shared empty block is never written
    if (nNewLength < 0) nNewLength = int(std::strlen(m_pchData));
    Header()->length = nNewLength;
    m_pchData[nNewLength] = 0;
}

bool operator==(const CString& a, const CString& b) { return a.GetLength() == b.GetLength() && a.Compare(b) == 0; }
bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, const char* b) { return !(a == b); }
bool operator!=(const char* a, const CString& b) { return !(a == b); }
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }

CString operator+(const CString& a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, const char* b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const char* a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, char b) {
    CString r(a);
    r += b;
    return r;
}
