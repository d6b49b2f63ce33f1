#pragma once
// How the device reaches the network, as the platform reports it.

namespace luagame {

enum class NetworkReachability {
    NotReachable,
    ViaCarrierDataNetwork,  // mobile data
    ViaLocalAreaNetwork,    // Wi-Fi or cable
};

}  // namespace luagame
