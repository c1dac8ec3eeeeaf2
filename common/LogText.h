// How text from outside (a user name, a decoded source) is shown inside a log line.
#pragma once

#include <string>

// Control characters (0x01-0x1F and 0x7F) become "%XX", so that the text can neither add a
// field (tab) nor end its line and forge the next (CR, LF). Every other byte, 0 among them,
// stays as it is.
std::string LogSafeText(const std::string& text);
