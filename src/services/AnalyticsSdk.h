#pragma once
// The analytics SDK as the game uses it: log one named event with parameters.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct AnalyticsParameter {
    std::string name;
    nlohmann::ordered_json value;  // a string or a number
};

class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;
    virtual void LogEvent(const std::string& eventName,
                          const std::vector<AnalyticsParameter>& parameters) = 0;
};
