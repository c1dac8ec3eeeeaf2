// CHostUserFile: the host's users and groups read from a text file, held as the records
// that the host hands to a plug-in.
//
// One entry per line: "user NAME [DESCRIPTION]" or "group NAME [DESCRIPTION]". A line
// indented deeper than the group line above it names a member of that group, to any
// depth. Blank lines and lines whose first non-blank is '#' are skipped.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/CommandLine.h"
#include "sdk/host/HostUserRecords.h"

class CHostUserFile {
public:
    CHostUserFile() = default;
    CHostUserFile(const CHostUserFile&) = delete;  // the records point into this object
    CHostUserFile& operator=(const CHostUserFile&) = delete;

    // Throws CHostError with the file name and line number of the first mistake.
    void Load(const std::string& strPath);
    void Parse(const std::string& strText, const std::string& strName);

    const HostUserList* List() const { return &m_list; }

private:
    struct CEntry {
        std::string strName;
        std::string strDescription;
        bool bGroup = false;
        int nParent = -1;  // index of the group this entry is a member of; -1 at the top
        HostUserRecord record{};
        std::vector<const HostUserRecord*> members;
    };

    void Link();

    std::deque<CEntry> m_entries;  // a deque keeps every entry in place as it grows
    std::vector<const HostUserRecord*> m_top;
    HostUserList m_list{0, nullptr};
};

// "--users FILE", for the commands that hand the host's users to the service.
extern const OptionSpec kUsersOption;
// The file that the option names, loaded; null when the option is not given. Throws as Load.
std::unique_ptr<CHostUserFile> LoadUsersOption(const CCommandLine& cmd);
