// The user agent of every web request.
#pragma once
#include <string>

namespace valorix {

/// "VALORIX/1.0 (Windows; I; " + the system's name and release + an optional
/// "; " and `extra` + ")".
std::string BuildUserAgent(const std::string& extra = {});

}  // namespace valorix
