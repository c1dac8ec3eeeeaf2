/*
 * Folds the reports of a walk through nested archives into one outcome: whichever stop comes first
 * fixes m_final for good, and a remembered problem becomes the result only when nothing stopped
 * the scan.
 */
#include "platform/engine/ScanSession.h"

bool CScanSession::Stopped() {
    if (!m_bStopped && m_bCancel) Stop(kKindCancelled);
    return m_bStopped;
}

void CScanSession::Detected(const CSignature& signature) {
    if (m_bStopped) return;
    m_bStopped = true;
    m_final.nKind = signature.nKind;
    m_final.strName = signature.strName;
}

void CScanSession::Problem(LONG nKind) {
    if (m_nProblem == kKindClean) m_nProblem = nKind;
}

bool CScanSession::Unpacked(uint64_t cb) {
    m_cbUnpacked += cb;
    if (m_cbUnpacked > m_limits.cbMaxUnpacked) LimitReached();
    return !m_bStopped;
}

bool CScanSession::Entry() {
    // Entry 10000 still passes under the default limit; entry 10001 stops the scan.
    if (++m_nEntries > m_limits.nMaxEntries) LimitReached();
    return !m_bStopped;
}

CScanOutcome CScanSession::Result() const {
    if (m_bStopped) return m_final;
    CScanOutcome outcome;
    outcome.nKind = m_nProblem;
    return outcome;
}

void CScanSession::Stop(LONG nKind) {
    if (m_bStopped) return;
    m_bStopped = true;
    m_final = CScanOutcome{};
    m_final.nKind = nKind;
}
