/*
 * Turns stored response templates into finished plain-text or HTML pages. HTML texts lose their
 * own document tags when they are set, because formatting puts one set around them: the title part
 * opens the document and holds its head, the body part closes the document, so they form a page
 * only when joined in that order. Placeholders are filled last, over the wrapped text. Looking up
 * a template creates a missing one, so even formatting can change the map.
 */
#include "Plugins/PluginZNT/settings/ResponseTemplate.h"

#include <cctype>
#include <string>

#include "Plugins/PluginZNT/PluginNames.h"

namespace {

// The document tags that the page wrapping supplies itself.
const char* const kDocumentWords[] = {"HTML", "/HTML", "HEAD", "/HEAD", "TITLE", "/TITLE", "BODY", "/BODY"};

// Expects the tag's text in upper case and without its brackets. Comparing only the start lets
// attributes follow, as in BODY BGCOLOR=RED; the search for a blank before the word also finds a
// name that does not come first.
bool IsDocumentTag(const std::string& upperTag) {
    for (const char* word : kDocumentWords) {
        if (upperTag.compare(0, std::char_traits<char>::length(word), word) == 0) return true;
        if (upperTag.find(std::string(" ") + word) != std::string::npos) return true;
    }
    return false;
}

std::string Upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Values from outside the plug-in may hold markup; in a page they must stay text.
CString HtmlEscaped(const CString& value) {
    CString out;
    for (int i = 0; i < value.GetLength(); ++i) {
        switch (char c = value.GetAt(i)) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// Plug-in name, reason and percentage go into the page as they are, markup included. A field that
// begins to carry text from outside has to be escaped here too.
CResponseSubst EscapedForHtml(const CResponseSubst& s) {
    CResponseSubst escaped = s;
    escaped.m_strDataSource = HtmlEscaped(s.m_strDataSource);
    escaped.m_strUserName = HtmlEscaped(s.m_strUserName);
    escaped.m_strCategory = HtmlEscaped(s.m_strCategory);
    return escaped;
}

// Each placeholder once, in this order; text brought in by one is seen only by the later ones.
void Substitute(CString& text, const CResponseSubst& s) {
    const struct {
        const char* placeholder;
        const CString& value;
    } order[] = {
        {"##PLUGINNAME##", s.m_strPluginName}, {"##DATASOURCE##", s.m_strDataSource},
        {"##USERNAME##", s.m_strUserName},     {"##REASON##", s.m_strReason},
        {"##PERCENTAGE##", s.m_strPercentage}, {"##CATEGORY##", s.m_strCategory},
        {"##VIRUS##", s.m_strCategory},
    };
    for (const auto& step : order) text.Replace(step.placeholder, step.value);
}

// The wrapping is built first, then filled. An exception goes to the caller: a text with
// placeholders left in it is no page.
CString Formatted(CString text, const CResponseSubst& s, int kind) {
    Substitute(text, kind == 1 ? EscapedForHtml(s) : s);
    return text;
}

}  // namespace

CString ApplyTagRule(const char* pszText) {
    std::string text(pszText ? pszText : "");
    size_t pos = 0;
    for (;;) {
        size_t open = text.find('<', pos);
        if (open == std::string::npos) break;
        size_t close = text.find('>', open + 1);
        if (close == std::string::npos) break;
        if (IsDocumentTag(Upper(text.substr(open + 1, close - open - 1)))) {
            // A removal can join the text around it into a new tag: look again from the start.
            text.erase(open, close - open + 1);
            pos = 0;
        } else {
            // Moves past this one bracket, not past the whole tag, since another opening bracket
            // may stand before the closing one just found. With a BODY tag placed between the
            // halves BO and DY of another, the outer bracket is passed first, the inner tag is
            // removed, and the restart then removes the joined one.
            pos = open + 1;
        }
    }
    return CString(text);
}

void CResponseTemplate::SetTitle(int kind, const char* pszText) {
    if (kind == 0)
        m_title[0] = pszText ? pszText : "";
    else if (kind == 1 && pszText)
        m_title[1] = ApplyTagRule(pszText);
}

void CResponseTemplate::SetBody(int kind, const char* pszText) {
    if (kind == 0)
        m_body[0] = pszText ? pszText : "";
    else if (kind == 1 && pszText)
        m_body[1] = ApplyTagRule(pszText);
}

CString CResponseTemplate::FormatTitle(const CResponseSubst* s, int kind) const {
    if (!s) return kind == 1 ? m_title[1] : m_title[0];
    if (kind != 1) return Formatted(m_title[0], *s, kind);
    return Formatted("<HTML><HEAD><TITLE>" + m_title[1] + "</TITLE></HEAD>", *s, kind);
}

CString CResponseTemplate::FormatBody(const CResponseSubst* s, int kind) const {
    if (!s) return kind == 1 ? m_body[1] : m_body[0];
    if (kind != 1) return Formatted(m_body[0], *s, kind);
    CString page("<BODY style=\"font-family:verdana; font-size:14px;\">");
    page += m_body[1];
    page += "\r\n";
    page += s->m_strPluginName;
    page.AppendFormat(" - <A HREF=\"%s\">%s</A></BODY></HTML>", kMakerWebAddress, kMakerWebAddress);
    return Formatted(page, *s, kind);
}

// Map nodes do not move, so the pointer outlives the insertion of other ids; clearing the map ends
// it.
CResponseTemplate* CResponseTemplateMap::GetTemplate(UINT id) {
    return &m_map.try_emplace(id, CResponseTemplate(id)).first->second;
}

CResponseTemplate* CResponseTemplateMap::SetTemplate(UINT id, const CResponseTemplate& t) {
    auto [it, inserted] = m_map.try_emplace(id, t);
    if (!inserted) it->second = t;
    return &it->second;
}

// The plain-text page is the body alone, without the title. An unknown id formats an empty
// template, which then stays in the map and is written by the next save of the responses.
bool CResponseTemplateMap::FormatResponse(UINT id, int kind, const CResponseSubst* s, CString* out) {
    const CResponseTemplate* t = GetTemplate(id);
    if (kind == 0)
        *out = t->FormatBody(s, 0);
    else if (kind == 1)
        *out = t->FormatTitle(s, 1) + t->FormatBody(s, 1);
    return true;
}
