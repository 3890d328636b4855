/*
 * Reports who runs the program and where, for the logs: the effective user's account name, the
 * host name, and the NIS domain with the host name as fallback, each empty when the system cannot
 * tell.
 */
#include "Workstation.h"

#include "IniFile.h"

#include <pwd.h>
#include <unistd.h>

namespace kelvane {

std::string workstationAccountName() {
    const passwd* pw = ::getpwuid(::geteuid());
    return pw && pw->pw_name ? std::string(pw->pw_name) : std::string();
}

std::string workstationHostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof(name) - 1) != 0)
        return {};
    return name;
}

std::string workstationDomainName() {
    char name[256] = {};
    // Linux reports an unset NIS domain as "(none)", which counts here as no domain.
    if (::getdomainname(name, sizeof(name) - 1) == 0 && name[0] && std::string(name) != "(none)")
        return name;
    return workstationHostName();
}

std::pair<std::string, std::string> GetWorkstationAccount() {
    return {trimmed(workstationAccountName()), trimmed(workstationDomainName())};
}

} // namespace kelvane
