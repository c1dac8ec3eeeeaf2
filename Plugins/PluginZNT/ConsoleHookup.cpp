// The module's own wiring of the configuration console into the core's interface.
#include "Plugins/PluginZNT/ConfigDialogHook.h"
#include "Plugins/PluginZNT/console/PluginConfigDlg.h"

namespace {

bool RunConfigDialog() {
    CPluginConfigDlg dialog(nullptr);
    return dialog.DoModal() == IDOK;
}

[[maybe_unused]] const bool kHooked = (g_pfnRunConfigDialog = &RunConfigDialog, true);

}  // namespace
