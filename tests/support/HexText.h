// Bytes as lower-case hex digits, two a byte, as bases files write their patterns.
#pragma once

#include <string>

std::string Hex(const std::string& bytes);
