// "veltrane-host console": the configuration dialog of the running service, shown as the
// remote console shows it. The service runs in this process; the console instance runs in
// a child process of this program ("console-instance", not listed in the usage), and the
// two hand their blobs over through pipes whose child ends the child inherits.
#pragma once

#include <string>
#include <vector>

extern const char kConsoleUsage[];

// Shows the dialog, the users of "--users FILE" handed to the service first; after OK the
// service applies and saves what the console sends back, after Cancel nothing changes (both
// kExitPassed). kExitError when a step fails.
int RunConsole(const std::vector<std::string>& args);

// The child: "console-instance PIPE-IN PIPE-OUT [--screenshots FOLDER]", the inherited pipe
// ends' handle values. The service's blob comes whole through PIPE-IN; kExitPassed with the
// console's blob sent through PIPE-OUT after OK, kConsoleCancelled, with nothing sent, after
// any other end of the dialog.
int RunConsoleInstance(const std::vector<std::string>& args);
constexpr int kConsoleCancelled = 1;
