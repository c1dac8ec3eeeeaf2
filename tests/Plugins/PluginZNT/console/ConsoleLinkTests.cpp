// The console library linked on its own, with the libraries it declares and none taken whole:
// its dialog builds, and the core's interface, which the module's hookup is missing from
// here, shows no dialog.
#include <gtest/gtest.h>

#include <iterator>

#include "Plugins/PluginZNT/PluginZNT.h"
#include "Plugins/PluginZNT/PluginZNTInterface.h"
#include "Plugins/PluginZNT/console/IconCache.h"
#include "Plugins/PluginZNT/console/PluginConfigDlg.h"

TEST(ConsoleLink, ConfigDialogBuildsWithoutAWindow) {
    {
        CPluginConfigDlg dialog(nullptr);
        EXPECT_EQ(&dialog.m_imageList, g_iconCache.m_pImageList);
        EXPECT_GT(g_iconCache.m_nCount, 0);
        for (int i = 0; i < static_cast<int>(std::size(dialog.m_pageVirusLists)); ++i)
            EXPECT_EQ(i, dialog.m_pageVirusLists[i].m_nList);
    }
    EXPECT_EQ(nullptr, g_iconCache.m_pImageList);
}

TEST(ConsoleLink, InterfaceWithoutTheHookShowsNoDialog) {
    ZanthorDataScanningInterface* p = theApp.InterfaceAdd();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(DWORD(DSA_ERROR_NOT_IMPLEMENTED), p->ShowConfiguration(0));
    p->Release();
}
