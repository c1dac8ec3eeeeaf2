// CSettingsPage: what the service does with infected and otherwise unclean data, and how
// thoroughly the engine scans.
#pragma once

#include "Plugins/PluginZNT/console/PluginPage.h"

// A stored action as an index of the advanced dialog's lists and back: 1 and 2 stay, every
// other value is 0 (quarantine).
int ResponseActionToIndex(int nAction);

class CSettingsPage : public CPluginPage {
public:
    // The options and the list positions of the stored mode and level.
    CSettingsPage();

    // Unselected lists keep the stored mode and level.
    bool Apply() override;

    int m_bArchives;
    int m_bEmailDatabases;
    int m_bPacked;
    int m_bEmailPlain;
    int m_bHeuristic;
    int m_bRedundant;  // no control shows it
    int m_nLevelIndex;
    int m_nActionIndex;
    int m_nQuarantineItem = -1;
    int m_nDiscardItem = -1;
    int m_nCustomItem = -1;
    int m_nLowItem = -1;
    int m_nMediumItem = -1;
    int m_nHighItem = -1;

protected:
    // Fills both lists; they show their selections from the next transfer into the controls.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // "Advanced" is enabled exactly while "Custom" is chosen.
    void OnActionSelChange();
    // The level list is enabled exactly while heuristics are on; it keeps its selection.
    void OnHeuristicsClicked();
    // The advanced dialog stores its rows the moment it is confirmed.
    void OnAdvanced();

    DECLARE_MESSAGE_MAP()

private:
    void CopyScanOptions();
};
