#include "Plugins/PluginZNT/settings/BuiltInResponses.h"

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/res/resource.h"

const BuiltInResponse g_builtInResponses[kBuiltInResponseCount] = {
    {IDS_NAME_SUSPICIOUS, IDS_REASON_SUSPICIOUS, 3},
    {IDS_NAME_INFECTED, IDS_REASON_INFECTED, 1},
    {IDS_NAME_CLEANED, IDS_REASON_CLEANED, 2},
    {IDS_NAME_NOT_SCANNED, IDS_REASON_NOT_SCANNED, 4},
    {IDS_NAME_SKIPPED, IDS_REASON_SKIPPED, 9},
    {IDS_NAME_UNEXPECTED_FAILURE, IDS_REASON_UNEXPECTED_FAILURE, 8},
    {IDS_NAME_CORRUPTED, IDS_REASON_CORRUPTED, 5},
    {IDS_NAME_PASSWORD_PROTECTED, IDS_REASON_PASSWORD_PROTECTED, 10},
    {IDS_NAME_CANCELLED, IDS_REASON_CANCELLED, 7},
    {IDS_NAME_ACCESS_DENIED, IDS_REASON_ACCESS_DENIED, 6},
};

namespace {
const char kDefaultHtmlTitle[] = "Content Blocked - ##PLUGINNAME##";
const char kDefaultTextBody[] = "Content blocked. ##PLUGINNAME## blocked ##DATASOURCE##. ##REASON##";
const char kDefaultHtmlBody[] =
    "<font style=\"font-size:24px;\">Content blocked [##CATEGORY##]</font><HR><P><b>##PLUGINNAME##</b> has blocked "
    "access to <b>##DATASOURCE##.</b><P>##REASON##<P>Contact your system administrator if you believe this page "
    "should not have been blocked<P><hr>\r\n";
}  // namespace

int FindResponseRow(int code) {
    for (int row = 0; row < kBuiltInResponseCount; ++row)
        if (g_builtInResponses[row].code == code) return row;
    return kBuiltInResponseCount;
}

CString LoadResponseText(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

CResponseTemplate DefaultResponse(const BuiltInResponse& row) {
    CResponseTemplate t(UINT(row.code), LoadResponseText(row.nameId));
    t.SetTitle(0, "");
    t.SetTitle(1, kDefaultHtmlTitle);
    t.SetBody(0, kDefaultTextBody);
    t.SetBody(1, kDefaultHtmlBody);
    return t;
}

bool CPluginApp::IsBuiltInResponse(const CResponseTemplate* pTemplate) const {
    return pTemplate && FindResponseRow(int(pTemplate->m_id)) < kBuiltInResponseCount;
}

void CPluginApp::LoadDefaultResponses(bool bReplaceExisting) {
    for (const BuiltInResponse& row : g_builtInResponses)
        if (bReplaceExisting || !m_config.m_responses.m_map.count(UINT(row.code)))
            m_config.m_responses.SetTemplate(UINT(row.code), DefaultResponse(row));
}

void CPluginApp::EnsureBuiltInResponses() {
    std::map<UINT, CResponseTemplate>& map = m_config.m_responses.m_map;
    bool changed = false;
    for (auto it = map.begin(); it != map.end();) {
        if (IsBuiltInResponse(&it->second)) {
            ++it;
        } else {
            it = map.erase(it);
            changed = true;
        }
    }
    for (const BuiltInResponse& row : g_builtInResponses) {
        if (map.count(UINT(row.code))) continue;
        m_config.m_responses.SetTemplate(UINT(row.code), DefaultResponse(row));
        changed = true;
    }
    if (changed) SaveCustomResponses();
}
