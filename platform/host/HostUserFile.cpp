/*
 * Reads users and groups from text and turns them into a tree of records that point into this
 * object's own storage. Load hands the whole file to Parse, which checks each line, stores the
 * entries in order and notes each parent by index. Link then runs over the finished entries and
 * sets the pointers, ending with the list that List returns. LoadUsersOption does this for the
 * command line.
 */
#include "platform/host/HostUserFile.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "platform/host/HostError.h"

const OptionSpec kUsersOption = {"--users", true};

namespace {

const char kBlanks[] = " \t";

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

void CHostUserFile::Load(const std::string& strPath) {
    std::ifstream file(strPath, std::ios::binary);
    std::ostringstream text;
    if (!file || !(text << file.rdbuf())) throw CHostError("cannot read the user list " + strPath);
    Parse(text.str(), strPath);
}

void CHostUserFile::Parse(const std::string& strText, const std::string& strName) {
    // The list is emptied first and filled again only at the end of Link, so a parse that throws
    // leaves List with no entries.
    m_list = HostUserList{0, nullptr};
    m_top.clear();
    m_entries.clear();
    // Used as a stack: entries indented as deep as the new line or deeper are popped, and what is
    // left on top is its parent. With indentations 0, 2, 2 the third line pops the second and
    // becomes another member of the first. A tab counts one, like a space.
    std::vector<std::pair<size_t, int>> open;  // indentation and index of the enclosing entries
    std::istringstream lines(strText);
    std::string line;
    for (int nLine = 1; std::getline(lines, line); ++nLine) {
        auto fail = [&](const std::string& what) {
            throw CHostError(strName + ":" + std::to_string(nLine) + ": " + what);
        };
        // Load reads in binary mode, so a CRLF line still has its carriage return here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t indent = line.find_first_not_of(kBlanks);
        if (indent == std::string::npos || line[indent] == '#') continue;

        std::istringstream fields(line.substr(indent));
        std::string kind, name;
        fields >> kind >> name;
        if (kind != "user" && kind != "group") fail("an entry begins with \"user\" or \"group\", not \"" + kind + "\"");
        if (name.empty()) fail("the " + kind + " has no name");
        std::string description;
        std::getline(fields, description);

        while (!open.empty() && open.back().first >= indent) open.pop_back();
        CEntry entry;
        entry.strName = name;
        entry.strDescription = Trim(description);
        entry.bGroup = kind == "group";
        if (!open.empty()) {
            const CEntry& parent = m_entries[size_t(open.back().second)];
            if (!parent.bGroup) fail("only a group has members, and " + parent.strName + " is a user");
            entry.nParent = open.back().second;
        }
        m_entries.push_back(std::move(entry));
        open.emplace_back(indent, int(m_entries.size() - 1));
    }
    Link();
}

void CHostUserFile::Link() {
    m_top.clear();
    for (CEntry& entry : m_entries) {
        entry.members.clear();
        entry.record = HostUserRecord{entry.strName.c_str(), entry.strDescription.c_str(), entry.bGroup ? 1 : 0, 0, 0,
                                      0, nullptr};
        if (entry.nParent < 0)
            m_top.push_back(&entry.record);
        else
            m_entries[size_t(entry.nParent)].members.push_back(&entry.record);
    }
    // The member arrays are taken only now, since push_back above may move a vector's storage.
    for (CEntry& entry : m_entries) {
        entry.record.memberCount = DWORD(entry.members.size());
        entry.record.members = entry.members.empty() ? nullptr : entry.members.data();
    }
    m_list = HostUserList{DWORD(m_top.size()), m_top.empty() ? nullptr : m_top.data()};
}

std::unique_ptr<CHostUserFile> LoadUsersOption(const CCommandLine& cmd) {
    if (!cmd.Has(kUsersOption.pszName)) return nullptr;
    auto users = std::make_unique<CHostUserFile>();
    users->Load(cmd.Text(kUsersOption.pszName, ""));
    return users;
}
