// CString: the framework's reference-counted, copy-on-write 8-bit string.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>

class CString {
public:
    CString() noexcept;
    CString(const char* psz);
    CString(const char* pch, int nLength);
    CString(char ch, int nRepeat = 1);
    CString(const std::string& s);
    CString(const CString& other) noexcept;
    CString(CString&& other) noexcept;
    ~CString();

    CString& operator=(const CString& other) noexcept;
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const char* psz);

    int GetLength() const { return Header()->length; }
    bool IsEmpty() const { return GetLength() == 0; }
    void Empty();
    const char* GetString() const { return m_pchData; }
    operator const char*() const { return m_pchData; }
    std::string ToStdString() const { return std::string(m_pchData, GetLength()); }

    char GetAt(int nIndex) const { return m_pchData[nIndex]; }
    void SetAt(int nIndex, char ch);

    CString& operator+=(const CString& s);
    CString& operator+=(const char* psz);
    CString& operator+=(char ch);
    void Append(const char* pch, int nLength);

    // Comparison is byte-wise; the NoCase form folds ASCII letters only.
    int Compare(const char* psz) const;
    int CompareNoCase(const char* psz) const;

    CString& MakeUpper();
    CString& MakeLower();

    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;

    // Searches return the zero-based index, or -1 when nothing is found.
    int Find(char ch, int nStart = 0) const;
    int Find(const char* pszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* pszCharSet) const;

    // Returns the number of replacements made.
    int Replace(const char* pszOld, const char* pszNew);
    int Replace(char chOld, char chNew);

    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim() { return TrimRight().TrimLeft(); }

    void Format(const char* pszFormat, ...);
    void FormatV(const char* pszFormat, va_list args);
    void AppendFormat(const char* pszFormat, ...);

    // Loads a text from the string table of the given module (the calling module
    // when NULL); false and the string unchanged when the id is missing.
    bool LoadString(UINT nID, HMODULE hModule = nullptr);

    // Direct access: the buffer holds at least nMinLength characters plus a
    // terminator until ReleaseBuffer, which takes the length (-1: up to the first zero).
    char* GetBuffer(int nMinLength);
    void ReleaseBuffer(int nNewLength = -1);

private:
    struct Data {
        volatile LONG refs;  // -1 marks the shared empty block
        int length;
        int capacity;
        char* chars() { return reinterpret_cast<char*>(this + 1); }
    };

    Data* Header() const { return reinterpret_cast<Data*>(m_pchData) - 1; }
    static char* EmptyData();
    static Data* Allocate(int nCapacity);
    void Release();
    void Assign(const char* pch, int nLength);
    void PrepareWrite(int nMinCapacity);

    char* m_pchData;
};

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator==(const char* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const char* b);
bool operator!=(const char* a, const CString& b);
bool operator<(const CString& a, const CString& b);

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
