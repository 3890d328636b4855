#pragma once

#include <string>
#include <utility>

namespace kelvane {

// Who runs the programs and on which computer, as the logs record it: the account of the effective user id,
// the host name, and the domain (the NIS domain when one is set, else the host name). Empty when unknown.
std::string workstationAccountName();
std::string workstationHostName();
std::string workstationDomainName();

// The account and the computer (on Linux: the domain, else the host name) the scheduler runs under, trimmed.
std::pair<std::string, std::string> GetWorkstationAccount();

} // namespace kelvane
