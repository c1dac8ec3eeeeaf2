/*
 * Splits a command's arguments into option values and operands in one pass, checking each option's
 * name against the command's list at once. The values stay as text until a getter asks for them,
 * so a malformed number or address throws only when Number or Address reads it. The parsers
 * beneath report failure by returning false and leave the output untouched, and the getters turn
 * that into a CHostError naming the option.
 */
#include "platform/host/CommandLine.h"

namespace {

const OptionSpec* FindSpec(const std::vector<OptionSpec>& specs, const std::string& name) {
    for (const OptionSpec& spec : specs)
        if (name == spec.pszName) return &spec;
    return nullptr;
}

}  // namespace

bool ParseDecimal(const std::string& text, DWORD& value) {
    // Ten digits hold the largest DWORD, 4294967295, and keep v far from overflow; leading zeros
    // count towards the ten.
    if (text.empty() || text.size() > 10) return false;
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + unsigned(c - '0');
    }
    if (v > 0xFFFFFFFFull) return false;
    value = DWORD(v);
    return true;
}

bool ParseIPv4(const std::string& text, DWORD& address) {
    DWORD result = 0;
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t end = text.find('.', start);
        // The first three parts must end at a dot and the fourth must not: "1.2.3" fails at i = 2,
        // "1.2.3.4.5" at i = 3.
        if ((i < 3) != (end != std::string::npos)) return false;
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        DWORD byte;
        if (part.size() > 3 || !ParseDecimal(part, byte) || byte > 255) return false;
        result = result << 8 | byte;
        start = end + 1;
    }
    address = result;
    return true;
}

CCommandLine::CCommandLine(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs) {
    bool bOptions = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only the first "--" is dropped; a later one is an operand, as is a lone "-".
        if (bOptions && arg == "--") {
            bOptions = false;
        } else if (bOptions && arg.size() > 1 && arg[0] == '-') {
            const OptionSpec* spec = FindSpec(specs, arg);
            if (!spec) throw CHostError("unknown option " + arg);
            if (!spec->bTakesValue) {
                m_values[arg] = "";
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like, even with leading dashes.
                m_values[arg] = args[++i];
            } else {
                throw CHostError("option " + arg + " needs a value");
            }
        } else {
            m_operands.push_back(arg);
        }
    }
}

bool CCommandLine::Has(const char* pszName) const { return m_values.count(pszName) != 0; }

std::string CCommandLine::Text(const char* pszName, const std::string& strDefault) const {
    auto it = m_values.find(pszName);
    return it == m_values.end() ? strDefault : it->second;
}

DWORD CCommandLine::Number(const char* pszName, DWORD dwDefault, DWORD dwMin, DWORD dwMax) const {
    auto it = m_values.find(pszName);
    // The default is returned without a range check.
    if (it == m_values.end()) return dwDefault;
    DWORD value;
    if (!ParseDecimal(it->second, value) || value < dwMin || value > dwMax)
        throw CHostError(std::string(pszName) + " wants a number from " + std::to_string(dwMin) + " to " +
                         std::to_string(dwMax) + ", not \"" + it->second + "\"");
    return value;
}

DWORD CCommandLine::Address(const char* pszName, DWORD dwDefault) const {
    auto it = m_values.find(pszName);
    if (it == m_values.end()) return dwDefault;
    DWORD address;
    if (!ParseIPv4(it->second, address))
        throw CHostError(std::string(pszName) + " wants an IPv4 address A.B.C.D, not \"" + it->second + "\"");
    return address;
}
