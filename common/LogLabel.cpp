#include "common/LogLabel.h"

#include "common/Log.h"

// A reader counts itself in before it loads the label. A writer that swapped the label and
// then sees no reader knows that every reader of an older label has finished: each later
// reader loads the new one.
class CLogLabel::CReader {
public:
    explicit CReader(const CLogLabel& owner) : m_owner(owner) {
        ++m_owner.m_nReaders;
        m_pLabel = m_owner.m_pCurrent.load();
    }
    ~CReader() { --m_owner.m_nReaders; }
    CReader(const CReader&) = delete;
    CReader& operator=(const CReader&) = delete;

    DWORD Address() const { return m_pLabel ? m_pLabel->dwClientAddress : 0; }
    const std::string* User() const { return m_pLabel ? &m_pLabel->strUser : &kNoUser; }

private:
    static const std::string kNoUser;
    const CLogLabel& m_owner;
    const Label* m_pLabel;
};

const std::string CLogLabel::CReader::kNoUser;

CLogLabel::~CLogLabel() {
    delete m_pCurrent.load();
    for (const Label* p : m_retired) delete p;
}

void CLogLabel::Publish(DWORD dwClientAddress, const std::string* pUser) noexcept {
    const Label* fresh = nullptr;
    try {
        if (pUser) fresh = new Label{dwClientAddress, *pUser};
    } catch (...) {
    }
    const Label* old = m_pCurrent.exchange(fresh);
    try {
        if (old) m_retired.push_back(old);
    } catch (...) {
        // Kept for good rather than freed under a reader.
    }
    if (m_nReaders.load() != 0) return;
    for (const Label* p : m_retired) delete p;
    m_retired.clear();
}

void CLogLabel::Line(int nLevel, BOOL bTrace, const char* pszText) const noexcept {
    CReader reader(*this);
    LogLine(reader.Address(), reader.User(), nLevel, bTrace, pszText);
}

void CLogLabel::VPrintf(int nLevel, BOOL bTrace, const char* pszFormat, va_list args) const noexcept {
    CReader reader(*this);
    LogVPrintf(reader.Address(), reader.User(), nLevel, bTrace, pszFormat, args);
}
