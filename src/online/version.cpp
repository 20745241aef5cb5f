#include "online/version.h"

#include <cctype>

#include "platform/sysinfo.h"

namespace valorix {

std::string BuildUserAgent(const std::string& extra) {
    std::string agentVersion = "1.0";
    std::string clean;
    for (char c : agentVersion)
        if (c != ' ') clean += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The system part: this system's own name and release, in capitals.
    const std::string system = OperatingSystemName();
    std::string agent = "VALORIX/" + clean + " (Windows; I; " + system;
    if (!extra.empty()) agent += "; " + extra;
    return agent + ")";
}

}  // namespace valorix
