#pragma once
// How the device reaches the network, as the platform reports it. On the desktop: through
// a local-area network when some interface other than loopback is up, running and has an
// address (IPv4, or IPv6 other than link-local), else not reachable. Carrier data is
// reported only by phone platforms.

#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class Reachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

const char* ReachabilityName(Reachability reachability);

// One network interface as getifaddrs lists it, all its addresses taken together.
struct NetworkInterface {
    std::string name;
    bool up = false;       // IFF_UP: switched on
    bool running = false;  // IFF_RUNNING: has a link
    bool loopback = false;
    bool has_address = false;  // IPv4, or IPv6 other than link-local
};

std::vector<NetworkInterface> ListNetworkInterfaces();

// The desktop rule applied to a list of interfaces.
Reachability ReachabilityOf(const std::vector<NetworkInterface>& interfaces);

// The current state: the override when one is set, else the interfaces' rule (one
// getifaddrs call, tens of microseconds: ask when needed, not every frame).
Reachability CurrentReachability();

// Replaces what CurrentReachability answers, for tests of code that depends on the
// network state; std::nullopt goes back to the interfaces. Safe from any thread.
void SetReachabilityOverride(std::optional<Reachability> reachability);

}  // namespace engine
