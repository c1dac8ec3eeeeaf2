// CCommandLine: the options and operands of one host command, checked against the
// command's own option list, with the parsers of its numbers and addresses.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "platform/host/HostError.h"

struct OptionSpec {
    const char* pszName;  // with its dashes: "--chunk"
    bool bTakesValue;
};

class CCommandLine {
public:
    // Throws CHostError for an option the command does not know or a value that is missing.
    // "--" ends the options: everything after it is an operand.
    CCommandLine(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

    // The option's value, or the default when it was not given (the last one given wins).
    std::string Text(const char* pszName, const std::string& strDefault) const;
    bool Has(const char* pszName) const;  // a flag, or an option given with its value
    // A decimal number within [dwMin, dwMax]; throws CHostError naming the option otherwise.
    DWORD Number(const char* pszName, DWORD dwDefault, DWORD dwMin, DWORD dwMax) const;
    // A dotted IPv4 address "A.B.C.D" in host byte order (A in the high byte).
    DWORD Address(const char* pszName, DWORD dwDefault) const;

    const std::vector<std::string>& Operands() const { return m_operands; }

private:
    std::map<std::string, std::string> m_values;  // flags hold ""
    std::vector<std::string> m_operands;
};

// The parsers behind Number and Address, for texts that come from elsewhere.
bool ParseDecimal(const std::string& text, DWORD& value);
bool ParseIPv4(const std::string& text, DWORD& address);
