#include "platform/NetworkIdentity.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/Environment.h"

namespace plexa::platform {
namespace {

std::string hexAddress(const unsigned char* bytes, std::size_t length) {
    std::string text;
    char pair[3];
    for (std::size_t i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%.2x", static_cast<unsigned>(bytes[i]));
        text += pair;
    }
    return text;
}

}  // namespace

std::vector<std::string> ethernetAdapterAddresses() {
    std::vector<std::string> result;
    try {
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0) return result;
        const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> guard(list, freeifaddrs);
        std::vector<std::pair<int, std::string>> found;
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET) continue;
            if (entry->ifa_flags & IFF_LOOPBACK) continue;
            const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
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

std::vector<std::string> hostIpAddresses() {
    std::vector<std::string> result;
    try {
        const std::string host = computerName();
        if (host.empty()) return result;
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return result;
        const std::unique_ptr<addrinfo, void (*)(addrinfo*)> guard(list, freeaddrinfo);
        for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
            if (entry->ai_family != AF_INET || !entry->ai_addr) continue;
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
            char text[INET_ADDRSTRLEN] = {};
            if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) continue;
            if (std::find(result.begin(), result.end(), text) == result.end()) result.emplace_back(text);
        }
    } catch (...) {
        result.clear();
    }
    return result;
}

std::string reverseLookup(std::string_view dottedAddress) {
    try {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        const std::string text(dottedAddress);
        if (inet_pton(AF_INET, text.c_str(), &address.sin_addr) != 1) return {};
        char host[NI_MAXHOST] = {};
        if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, host, sizeof host,
                        nullptr, 0, NI_NAMEREQD) != 0)
            return {};
        return host;
    } catch (...) {
        return {};
    }
}

}  // namespace plexa::platform
