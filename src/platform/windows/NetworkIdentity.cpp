// The network identity on Windows: the adapter table of the IP helper, the
// resolver of Windows sockets.
#include "platform/NetworkIdentity.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "platform/Environment.h"

namespace plexa::platform {
namespace {

std::string hexAddress(const unsigned char* bytes, std::size_t length) {
    std::string text;
    char pair[3];
    for (std::size_t i = 0; i < length; ++i) {
        // The precision pads to two digits: the bytes 0, 26 and 43 give "001a2b". Each pair and
        // its terminator fill the three characters exactly.
        std::snprintf(pair, sizeof pair, "%.2x", static_cast<unsigned>(bytes[i]));
        text += pair;
    }
    return text;
}

// Windows sockets are started for the calls of one function and stopped after.
struct TSockets {
    // Each successful WSAStartup needs one WSACleanup, so the destructor acts only when started is
    // true, and copying is forbidden because a copy would clean up twice.
    bool started = false;
    TSockets() {
        WSADATA data{};
        started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~TSockets() {
        if (started) WSACleanup();
    }
    TSockets(const TSockets&) = delete;
    TSockets& operator=(const TSockets&) = delete;
};

}  // namespace

std::vector<std::string> ethernetAdapterAddresses() {
    std::vector<std::string> result;
    try {
        ULONG size = 16 * 1024;
        std::vector<unsigned char> buffer;
        ULONG status = ERROR_BUFFER_OVERFLOW;
        // On overflow the call writes the needed size into size, and the next round grows the
        // buffer to it. More than one retry is allowed because the adapters may change between two
        // calls.
        for (int attempt = 0; attempt < 3 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
            buffer.resize(size);
            status = GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST |
                                                         GAA_FLAG_SKIP_DNS_SERVER,
                                          nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
        }
        if (status != NO_ERROR) return result;
        std::vector<std::pair<unsigned long, std::string>> found;
        for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter; adapter = adapter->Next) {
            // The type test also drops loopback, which has a type of its own. An adapter without a
            // physical address would only add an empty text.
            if (adapter->IfType != IF_TYPE_ETHERNET_CSMACD || adapter->PhysicalAddressLength == 0) continue;
            found.emplace_back(adapter->IfIndex, hexAddress(adapter->PhysicalAddress, adapter->PhysicalAddressLength));
        }
        // Sorting by index makes the result independent of the order in which the system lists the
        // adapters; entries with equal indexes keep their order.
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [index, address] : found) result.push_back(std::move(address));
    } catch (...) {
        // A failure midway gives an empty list and not a partial one.
        result.clear();
    }
    return result;
}

std::vector<std::string> hostIpAddresses() {
    std::vector<std::string> result;
    try {
        const TSockets sockets;
        if (!sockets.started) return result;
        const std::string host = computerName();
        if (host.empty()) return result;
        addrinfo hints{};
        hints.ai_family = AF_INET;
        // Without a socket type the resolver may return the same address once for each type.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return result;
        // Declared after sockets and therefore destroyed before it, so the list is freed while
        // Windows sockets are still started. This holds for the early returns as well.
        const std::unique_ptr<addrinfo, void (WSAAPI*)(addrinfo*)> guard(list, freeaddrinfo);
        for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
            if (entry->ai_family != AF_INET || !entry->ai_addr) continue;
            char text[NI_MAXHOST] = {};
            // NI_NUMERICHOST asks for the dotted form, so no name lookup takes place here.
            if (getnameinfo(entry->ai_addr, static_cast<socklen_t>(entry->ai_addrlen), text, sizeof text, nullptr, 0,
                            NI_NUMERICHOST) != 0)
                continue;
            // The search through the earlier results drops repeats while keeping the resolver's
            // order, which sorting would lose.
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
        addrinfo hints{};
        hints.ai_family = AF_INET;
        // The text is only parsed as an address: a host name fails here and is not looked up.
        hints.ai_flags = AI_NUMERICHOST;
        addrinfo* list = nullptr;
        // A string_view need not end with a terminator, which getaddrinfo requires, so the text is
        // copied.
        const std::string text(dottedAddress);
        if (getaddrinfo(text.c_str(), nullptr, &hints, &list) != 0 || !list) return {};
        const std::unique_ptr<addrinfo, void (WSAAPI*)(addrinfo*)> guard(list, freeaddrinfo);
        char host[NI_MAXHOST] = {};
        // NI_NAMEREQD turns a missing name into an error; without it the dotted address itself
        // would come back as if it were the name.
        if (getnameinfo(list->ai_addr, static_cast<socklen_t>(list->ai_addrlen), host, sizeof host, nullptr, 0,
                        NI_NAMEREQD) != 0)
            return {};
        return host;
    } catch (...) {
        return {};
    }
}

}  // namespace plexa::platform
