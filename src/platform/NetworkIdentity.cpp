// The network identity: the interface table of the system (getifaddrs on
// Linux, the IP helper's adapter table on Windows) and its resolver.
#include "platform/NetworkIdentity.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#else
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/Environment.h"

namespace plexa::platform {
namespace {

// Two lower-case digits for each byte with no separators: the bytes 0, 26 and 43 give "001a2b".
// The pair has room for both digits and the terminator.
std::string hexAddress(const unsigned char* bytes, std::size_t length) {
    std::string text;
    char pair[3];
    for (std::size_t i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%.2x", static_cast<unsigned>(bytes[i]));
        text += pair;
    }
    return text;
}

// Windows sockets are started for the calls of one function and stopped
// after; POSIX needs nothing of the kind.
struct TSockets {
    // Stays true on POSIX, so callers can make the same test on both systems.
    bool started = true;
#ifdef _WIN32
    TSockets() {
        WSADATA data{};
        started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~TSockets() {
        // Each successful WSAStartup needs exactly one WSACleanup, so a failed start must not be
        // matched by one.
        if (started) WSACleanup();
    }
#else
    TSockets() = default;
#endif
    // A copy would run the clean-up a second time for a single start.
    TSockets(const TSockets&) = delete;
    TSockets& operator=(const TSockets&) = delete;
};

using TAddressList = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

}  // namespace

#ifdef _WIN32
std::vector<std::string> ethernetAdapterAddresses() {
    std::vector<std::string> result;
    try {
        ULONG size = 16 * 1024;
        std::vector<unsigned char> buffer;
        // Starts as an overflow so that the loop is entered at least once.
        ULONG status = ERROR_BUFFER_OVERFLOW;
        // A call that finds the buffer too small puts the needed size into size, and the next
        // round grows the buffer to it. The table can grow between two calls, hence more than one
        // retry; after three attempts the result is empty.
        for (int attempt = 0; attempt < 3 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
            buffer.resize(size);
            status = GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST |
                                                         GAA_FLAG_SKIP_DNS_SERVER,
                                          nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
        }
        if (status != NO_ERROR) return result;
        std::vector<std::pair<unsigned long, std::string>> found;
        for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter; adapter = adapter->Next) {
            if (adapter->IfType != IF_TYPE_ETHERNET_CSMACD || adapter->PhysicalAddressLength == 0) continue;
            found.emplace_back(adapter->IfIndex, hexAddress(adapter->PhysicalAddress, adapter->PhysicalAddressLength));
        }
        // Ordering by interface index makes the result independent of the order in which the
        // system lists its adapters; equal indexes keep their listed order.
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [index, address] : found) result.push_back(std::move(address));
    } catch (...) {
        // A failure part way, such as lack of memory, gives an empty list rather than a partial
        // one.
        result.clear();
    }
    return result;
}
#else
std::vector<std::string> ethernetAdapterAddresses() {
    std::vector<std::string> result;
    try {
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0) return result;
        // Frees the system's list on every way out, including an exception while the texts are
        // built.
        const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> guard(list, freeifaddrs);
        std::vector<std::pair<int, std::string>> found;
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            // An interface appears once for each of its addresses, and some entries have none.
            // Only the AF_PACKET entry carries the hardware address, so the others are passed
            // over.
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET) continue;
            if (entry->ifa_flags & IFF_LOOPBACK) continue;
            const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            // The hardware type keeps out interfaces that are not Ethernet, such as many tunnels,
            // whose addresses have another form.
            if (link->sll_hatype != ARPHRD_ETHER || link->sll_halen == 0) continue;
            found.emplace_back(link->sll_ifindex, hexAddress(link->sll_addr, link->sll_halen));
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [index, address] : found) result.push_back(std::move(address));
    } catch (...) {
        result.clear();
    }
    return result;
}
#endif

std::vector<std::string> hostIpAddresses() {
    std::vector<std::string> result;
    try {
        // Declared before the address list's guard so that it is destroyed after it: the list is
        // freed while sockets are still started.
        const TSockets sockets;
        if (!sockets.started) return result;
        const std::string host = computerName();
        if (host.empty()) return result;
        addrinfo hints{};
        hints.ai_family = AF_INET;
        // Without a socket type the resolver may return the same address once for each type it
        // supports.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return result;
        const TAddressList guard(list, freeaddrinfo);
        for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
            if (entry->ai_family != AF_INET || !entry->ai_addr) continue;
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
            char text[INET_ADDRSTRLEN] = {};
            if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) continue;
            // Repeated addresses are dropped, and the resolver's order is kept.
            if (std::find(result.begin(), result.end(), text) == result.end()) result.emplace_back(text);
        }
    } catch (...) {
        result.clear();
    }
    return result;
}

std::string reverseLookup(std::string_view dottedAddress) {
    try {
        const TSockets sockets;
        if (!sockets.started) return {};
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // inet_pton needs a terminated string, which a string_view does not promise.
        const std::string text(dottedAddress);
        if (inet_pton(AF_INET, text.c_str(), &address.sin_addr) != 1) return {};
        char host[NI_MAXHOST] = {};
        // NI_NAMEREQD makes an address without a name fail; otherwise the call would hand back the
        // numeric address as if it were the host's name.
        if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, host, sizeof host,
                        nullptr, 0, NI_NAMEREQD) != 0)
            return {};
        return host;
    } catch (...) {
        return {};
    }
}

}  // namespace plexa::platform
