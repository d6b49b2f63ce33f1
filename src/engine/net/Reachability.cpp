/*
 * Derives a reachability answer from the interface list of getifaddrs. ListNetworkInterfaces()
 * folds the entries into one record per name, ReachabilityOf() applies the rule to those records,
 * and CurrentReachability() joins the two unless the atomic g_override holds a value.
 */
#include "engine/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>

namespace engine {
namespace {

constexpr int kNoOverride = -1;
// Holds a Reachability as an int, or kNoOverride. The enumerators start at 0, so -1 cannot clash
// with one.
std::atomic<int> g_override{kNoOverride};

bool IsUsableAddress(const sockaddr* address) {
    if (!address) {
        // getifaddrs may list an interface without an address.
        return false;
    }
    if (address->sa_family == AF_INET) {
        return true;
    }
    if (address->sa_family == AF_INET6) {
        // Every interface that is up gets a link-local address: it says nothing.
        const auto* ipv6 = reinterpret_cast<const sockaddr_in6*>(address);
        return !IN6_IS_ADDR_LINKLOCAL(&ipv6->sin6_addr);
    }
    return false;
}

}  // namespace

const char* ReachabilityName(Reachability reachability) {
    switch (reachability) {
        case Reachability::NotReachable:
            return "NotReachable";
        case Reachability::ViaCarrierDataNetwork:
            return "ViaCarrierDataNetwork";
        case Reachability::ViaLocalAreaNetwork:
            return "ViaLocalAreaNetwork";
    }
    // Reached when the value matches no enumerator, for example after a cast from int.
    return "NotReachable";
}

std::vector<NetworkInterface> ListNetworkInterfaces() {
    std::vector<NetworkInterface> interfaces;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        // A failed call gives an empty list, which ReachabilityOf() turns into NotReachable.
        return interfaces;
    }
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        std::string name = entry->ifa_name ? entry->ifa_name : "";
        // An interface has an entry per address, so the same name can come up several times; the
        // flags below are OR-ed together, and one usable address is enough.
        auto it = std::find_if(interfaces.begin(), interfaces.end(),
                               [&](const NetworkInterface& i) { return i.name == name; });
        if (it == interfaces.end()) {
            it = interfaces.insert(interfaces.end(), NetworkInterface{name});
        }
        it->up = it->up || (entry->ifa_flags & IFF_UP);
        it->running = it->running || (entry->ifa_flags & IFF_RUNNING);
        it->loopback = it->loopback || (entry->ifa_flags & IFF_LOOPBACK);
        it->has_address = it->has_address || IsUsableAddress(entry->ifa_addr);
    }
    // The names were copied into std::string, so nothing in the result points into the freed list.
    freeifaddrs(list);
    return interfaces;
}

Reachability ReachabilityOf(const std::vector<NetworkInterface>& interfaces) {
    bool reachable = std::any_of(interfaces.begin(), interfaces.end(), [](const auto& i) {
        // One interface must meet the four conditions by itself: an address on one and a link on
        // another do not add up.
        return i.up && i.running && !i.loopback && i.has_address;
    });
    return reachable ? Reachability::ViaLocalAreaNetwork : Reachability::NotReachable;
}

Reachability CurrentReachability() {
    // Loaded once, so the value tested is the value returned even if another thread changes the
    // override.
    int overridden = g_override.load();
    if (overridden != kNoOverride) {
        return static_cast<Reachability>(overridden);
    }
    return ReachabilityOf(ListNetworkInterfaces());
}

void SetReachabilityOverride(std::optional<Reachability> reachability) {
    g_override = reachability ? static_cast<int>(*reachability) : kNoOverride;
}

}  // namespace engine
