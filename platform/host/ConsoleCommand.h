// "veltrane-host console": the configuration dialog of the running service, shown as the
// remote console shows it. The service runs in this process; the console instance runs in
// a child process of this program ("console-instance", not listed in the usage), and the
// two hand their blobs over through temporary files.
#pragma once

#include <string>
#include <vector>

extern const char kConsoleUsage[];

// Shows the dialog, the users of "--users FILE" handed to the service first; after OK the
// service applies and saves what the console sends back, after Cancel nothing changes (both
// kExitPassed). kExitError when a step fails.
int RunConsole(const std::vector<std::string>& args);

// The child: "console-instance BLOB-IN BLOB-OUT [--screenshots FOLDER]". kExitPassed with the
// console's blob in BLOB-OUT after OK, kConsoleCancelled after any other end of the dialog.
int RunConsoleInstance(const std::vector<std::string>& args);
constexpr int kConsoleCancelled = 1;
