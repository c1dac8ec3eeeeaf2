/*
 * Maps heuristic level flags to combo box entries and back through one table. A page fills its
 * list first and keeps the three indexes it gets, because both item lookups need them.
 */
#include "Plugins/PluginZNT/console/HeuristicLevels.h"

#include <iterator>

#include "framework/Controls.h"
#include "sdk/engine/EngineApi.h"

namespace {
struct Level {
    DWORD dwLevel;
    const char* pszText;
};
// In list order.
const Level kLevels[] = {
    {kScanFlagHeuristicLow, "Low (Faster)"},
    {kScanFlagHeuristicMedium, "Medium"},
    {kScanFlagHeuristicHigh, "High (Slow)"},
};
}  // namespace

int HeuristicLevelPosition(int nLevel) {
    // The search starts at 1 because position 0 is also the answer for a level that no row has.
    for (int i = 1; i < int(std::size(kLevels)); ++i)
        if (DWORD(nLevel) == kLevels[i].dwLevel) return i;
    return 0;
}

void FillHeuristicLevels(HWND hList, int* pLowItem, int* pMediumItem, int* pHighItem) {
    CComboBox list(hList);
    int* items[] = {pLowItem, pMediumItem, pHighItem};
    for (int i = 0; i < int(std::size(kLevels)); ++i) *items[i] = list.AddString(kLevels[i].pszText);
}

int HeuristicLevelItem(int nLevel, int nLowItem, int nMediumItem, int nHighItem) {
    const int items[] = {nLowItem, nMediumItem, nHighItem};
    return items[HeuristicLevelPosition(nLevel)];
}

int HeuristicLevelOfItem(int nItem, int nLowItem, int nMediumItem, int nHighItem) {
    // Tested first, because -1 stands both for no selection and for a failed AddString, and the
    // two could match below.
    if (nItem < 0) return 0;
    const int items[] = {nLowItem, nMediumItem, nHighItem};
    for (int i = 0; i < int(std::size(kLevels)); ++i)
        if (nItem == items[i]) return int(kLevels[i].dwLevel);
    return 0;
}
