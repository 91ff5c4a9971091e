#pragma once
// The network identity of this computer. Nothing here throws: a value that
// cannot be obtained is the empty text (or an empty list).
#include <string>
#include <string_view>
#include <vector>

namespace plexa::platform {

// Physical addresses of the Ethernet-type interfaces (loopback excluded),
// ordered by interface index, each as lower-case hex without separators.
std::vector<std::string> ethernetAdapterAddresses();

// The IPv4 addresses that the host name of this computer resolves to, dotted,
// in resolver order without repeats.
std::vector<std::string> hostIpAddresses();

// The host name of a dotted IPv4 address by reverse lookup; empty when the
// text is not such an address or the lookup finds no name.
std::string reverseLookup(std::string_view dottedAddress);

}  // namespace plexa::platform
