// Keeps the network clients' log in memory, so tests stay quiet and can search what was written.
#pragma once
#include <string>

namespace test_log {
std::string& Text();
inline void Clear() { Text().clear(); }
}  // namespace test_log
