#include "services/DesktopAdService.h"

DesktopAdService::DesktopAdService(DesktopAdSettings settings) : settings(std::move(settings)) {}

void DesktopAdService::InitializeRewardedVideos(const std::vector<std::string>& adUnitIds) {
    initializedUnits_ = adUnitIds;
}

void DesktopAdService::RequestRewardedVideo(const std::string& adUnitId,
                                            const AdRequestParams& params) {
    requests_.push_back({adUnitId, params});
    Unit& unit = units_[adUnitId];
    if (unit.loading) {
        return;  // the load under way answers this request too
    }
    unit.loading = true;
    unit.loadLeft = settings.loadDelaySeconds;
}

void DesktopAdService::ShowRewardedVideo(const std::string& adUnitId,
                                         const std::optional<std::string>& customData) {
    showings_.push_back({adUnitId, customData});
    auto failToPlay = [&](std::string error) {
        Queue([adUnitId, error](const AdEventHandlers& handlers) {
            if (handlers.onRewardedVideoFailedToPlay) {
                handlers.onRewardedVideoFailedToPlay(adUnitId, error);
            }
        });
    };
    if (settings.failToPlay) {
        failToPlay("video playback failed");
        return;
    }
    if (playing_) {
        failToPlay("a video is already showing");
        return;
    }
    Unit& unit = units_[adUnitId];
    if (!unit.loaded) {
        failToPlay("no video loaded");
        return;
    }
    unit.loaded = false;
    playing_ = Playing{adUnitId, 0.0f};
}

std::vector<AdReward> DesktopAdService::GetAvailableRewards(const std::string&) const {
    return {settings.reward};
}

AdService::SubscriptionId DesktopAdService::Subscribe(AdEventHandlers handlers) {
    SubscriptionId id = nextId_++;
    subscribers_[id] = std::move(handlers);
    return id;
}

void DesktopAdService::Unsubscribe(SubscriptionId id) {
    subscribers_.erase(id);
}

void DesktopAdService::Queue(std::function<void(const AdEventHandlers&)> event) {
    pending_.push_back(std::move(event));
}

void DesktopAdService::FinishShowing() {
    std::string adUnitId = playing_->adUnitId;
    playing_.reset();
    Queue([adUnitId](const AdEventHandlers& handlers) {
        if (handlers.onRewardedVideoClosed) {
            handlers.onRewardedVideoClosed(adUnitId);
        }
    });
}

void DesktopAdService::Close() {
    if (playing_) {
        FinishShowing();
    }
}

AdOverlayState DesktopAdService::Overlay() const {
    if (!playing_) {
        return {};
    }
    float left = settings.videoSeconds - playing_->elapsed;
    return {true, left > 0 ? left : 0.0f, playing_->adUnitId};
}

void DesktopAdService::Update(float dt) {
    for (auto& [adUnitId, unit] : units_) {
        if (!unit.loading) {
            continue;
        }
        unit.loadLeft -= dt;
        if (unit.loadLeft > 0) {
            continue;
        }
        unit.loading = false;
        if (settings.fill && !settings.failToLoad) {
            unit.loaded = true;
            Queue([id = adUnitId](const AdEventHandlers& handlers) {
                if (handlers.onRewardedVideoLoaded) {
                    handlers.onRewardedVideoLoaded(id);
                }
            });
        } else {
            std::string error = settings.fill ? "network error" : "no fill";
            Queue([id = adUnitId, error](const AdEventHandlers& handlers) {
                if (handlers.onRewardedVideoFailed) {
                    handlers.onRewardedVideoFailed(id, error);
                }
            });
        }
    }

    if (playing_) {
        playing_->elapsed += dt;
        bool closedEarly = settings.closeEarlyAfter >= 0 &&
                           playing_->elapsed >= settings.closeEarlyAfter &&
                           playing_->elapsed < settings.videoSeconds;
        if (closedEarly) {
            FinishShowing();
        } else if (playing_->elapsed >= settings.videoSeconds) {
            Queue([id = playing_->adUnitId,
                   reward = settings.reward](const AdEventHandlers& handlers) {
                if (handlers.onRewardedVideoReceivedReward) {
                    handlers.onRewardedVideoReceivedReward(id, reward.label,
                                                           static_cast<float>(reward.amount));
                }
            });
            FinishShowing();
        }
    }

    if (pending_.empty()) {
        return;  // an idle frame allocates nothing
    }
    // Events raised by the handlers themselves go out on the next update.
    std::deque<std::function<void(const AdEventHandlers&)>> events;
    events.swap(pending_);
    for (const auto& event : events) {
        // A copy, so a handler may unsubscribe while we deliver.
        std::map<SubscriptionId, AdEventHandlers> subscribers = subscribers_;
        for (const auto& [id, handlers] : subscribers) {
            if (subscribers_.count(id) != 0) {
                event(handlers);
            }
        }
    }
}
