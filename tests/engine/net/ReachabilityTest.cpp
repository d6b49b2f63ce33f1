/*
 * Checks how a list of network interfaces is reduced to one reachability value, first with made-up
 * lists, then with the interfaces of the machine running the test. ReachabilityOf depends on its
 * argument alone, while CurrentReachability applies it to the live list unless an override is set.
 * The override outlasts the call that sets it, so a test that sets one must clear it before it
 * ends.
 */
#include "engine/net/Reachability.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace engine {
namespace {

NetworkInterface Interface(const char* name, bool up, bool running, bool loopback,
                           bool has_address) {
    return NetworkInterface{name, up, running, loopback, has_address};
}

TEST(ReachabilityTest, LocalAreaNeedsANonLoopbackInterfaceUpWithAnAddress) {
    auto lo = Interface("lo", true, true, true, true);
    EXPECT_EQ(ReachabilityOf({}), Reachability::NotReachable);
    EXPECT_EQ(ReachabilityOf({lo}), Reachability::NotReachable);
    EXPECT_EQ(ReachabilityOf({lo, Interface("eth0", true, true, false, true)}),
              Reachability::ViaLocalAreaNetwork);
    EXPECT_EQ(ReachabilityOf({lo, Interface("eth0", false, false, false, true)}),
              Reachability::NotReachable);  // switched off
    EXPECT_EQ(ReachabilityOf({lo, Interface("eth0", true, false, false, true)}),
              Reachability::NotReachable);  // no link
    EXPECT_EQ(ReachabilityOf({lo, Interface("wlan0", true, true, false, false)}),
              Reachability::NotReachable);  // no address yet
    // An unusable interface ahead in the list must not hide a usable one behind it.
    EXPECT_EQ(ReachabilityOf({Interface("eth0", true, true, false, false),
                              Interface("wlan0", true, true, false, true)}),
              Reachability::ViaLocalAreaNetwork);
}

TEST(ReachabilityTest, InterfacesOfThisMachineIncludeLoopback) {
    auto interfaces = ListNetworkInterfaces();
    auto lo = std::find_if(interfaces.begin(), interfaces.end(),
                           [](const NetworkInterface& i) { return i.loopback; });
    ASSERT_NE(lo, interfaces.end());
    // Loopback is up even on a machine without a network, so this holds offline too.
    EXPECT_TRUE(lo->up);
    EXPECT_EQ(CurrentReachability(), ReachabilityOf(interfaces));
}

TEST(ReachabilityTest, OverrideReplacesTheInterfacesUntilCleared) {
    // Read before any override is set, to have the true value to compare with after clearing.
    Reachability real = CurrentReachability();
    SetReachabilityOverride(Reachability::ViaCarrierDataNetwork);
    EXPECT_EQ(CurrentReachability(), Reachability::ViaCarrierDataNetwork);
    SetReachabilityOverride(Reachability::NotReachable);
    EXPECT_EQ(CurrentReachability(), Reachability::NotReachable);
    SetReachabilityOverride(std::nullopt);
    EXPECT_EQ(CurrentReachability(), real);
}

TEST(ReachabilityTest, NamesAreTheEnumerators) {
    EXPECT_STREQ(ReachabilityName(Reachability::NotReachable), "NotReachable");
    EXPECT_STREQ(ReachabilityName(Reachability::ViaCarrierDataNetwork), "ViaCarrierDataNetwork");
    EXPECT_STREQ(ReachabilityName(Reachability::ViaLocalAreaNetwork), "ViaLocalAreaNetwork");
}

}  // namespace
}  // namespace engine
