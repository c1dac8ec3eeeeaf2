#include "ServiceTest.h"

#include "Plugins/PluginZNT/PluginZNT.h"

void ServiceTest::SetUp() {
    theApp.m_bSessionLoggingCapable = 1;
    theApp.m_bLoggingEnabled = 1;
    theApp.m_bLogRequestBlocked = 1;
    theApp.m_bLogRequestAllowed = 0;
    theApp.m_config.m_bConsole = 0;
    theApp.m_config.m_nEngineState = ENGINE_NONE;
    theApp.m_config.m_bApplyToAllUsers = 1;
}

void ServiceTest::TearDown() { EXPECT_EQ(0, theApp.m_nInterfaces); }

std::vector<std::string> ServiceTest::BodiesWith(const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& body : sink.Bodies())
        if (body.find(text) != std::string::npos) found.push_back(body);
    return found;
}

std::vector<std::string> ServiceTest::BodiesAt(int nLevel) {
    std::vector<std::string> bodies;
    for (const LoggedLine& l : sink.Lines())
        if (l.level == nLevel) bodies.push_back(LineBody(l.line));
    return bodies;
}
