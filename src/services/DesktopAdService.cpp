/*
 * Simulates rewarded videos with timers. A request starts a unit's load, a show call turns a
 * loaded unit into the single running showing, and Update advances both and queues what came of
 * them. Subscribers hear results only from Update, so no handler runs inside a request, show or
 * close call. Queued events and the running showing point at keys of units_, so its entries must
 * stay in place.
 */
#include "services/DesktopAdService.h"

namespace {

// Events store the addresses of these strings, so an error text passed to Queue must live as long
// as they do.
const std::string kNoFill = "no fill";
const std::string kNetworkError = "network error";
const std::string kPlaybackFailed = "video playback failed";
const std::string kAlreadyShowing = "a video is already showing";
const std::string kNotLoaded = "no video loaded";

}  // namespace

DesktopAdService::DesktopAdService(DesktopAdSettings settings) : settings(std::move(settings)) {
    // Both event buffers are reserved because Update swaps them, and each takes its turn as the
    // queue.
    pending_.reserve(kReservedEvents);
    delivering_.reserve(kReservedEvents);
    requests_.reserve(kReservedRequests);
    availableRewards_.reserve(1);
}

void DesktopAdService::InitializeRewardedVideos(const std::vector<std::string>& adUnitIds) {
    initializedUnits_ = adUnitIds;
}

// Adds an idle unit when the id is new. The returned key keeps its address because map nodes do
// not move.
const std::string& DesktopAdService::UnitKey(const std::string& adUnitId) {
    return units_.try_emplace(adUnitId).first->first;
}

void DesktopAdService::RequestRewardedVideo(const std::string& adUnitId,
                                            const AdRequestParams& params) {
    auto [found, added] = units_.try_emplace(adUnitId);
    (void)added;
    // Looks for an equal parameter set already kept. A new one goes into a deque, whose
    // emplace_back leaves references held by earlier requests valid.
    const AdRequestParams* recorded = nullptr;
    for (const AdRequestParams& known : requestParams_) {
        if (known.keywords == params.keywords && known.latitude == params.latitude &&
            known.longitude == params.longitude && known.customerId == params.customerId) {
            recorded = &known;
            break;
        }
    }
    if (recorded == nullptr) {
        recorded = &requestParams_.emplace_back(params);
    }
    requests_.push_back({found->first, *recorded});
    Unit& unit = found->second;
    if (unit.loading) {
        return;  // the load under way answers this request too
    }
    // A unit that is already loaded starts a new load as well and can still be shown meanwhile.
    // Even a delay of 0 finishes in Update, not here.
    unit.loading = true;
    unit.loadLeft = settings.loadDelaySeconds;
}

void DesktopAdService::ShowRewardedVideo(const std::string& adUnitId,
                                         const std::optional<std::string>& customData) {
    // Recorded before the checks, so refused showings are listed too.
    showings_.push_back({adUnitId, customData});
    const std::string& key = UnitKey(adUnitId);
    auto failToPlay = [&](const std::string& error) {
        Queue({Event::Kind::FailedToPlay, &key, &error, {}});
    };
    // The forced failure is tested first and leaves a loaded unit loaded.
    if (settings.failToPlay) {
        failToPlay(kPlaybackFailed);
        return;
    }
    if (playing_) {
        failToPlay(kAlreadyShowing);
        return;
    }
    Unit& unit = units_.find(key)->second;
    if (!unit.loaded) {
        failToPlay(kNotLoaded);
        return;
    }
    // One load pays for one showing; the next needs another request.
    unit.loaded = false;
    playing_ = Playing{&key, 0.0f};
}

// The result refers to a member that the next call overwrites with the current setting.
const std::vector<AdReward>& DesktopAdService::GetAvailableRewards(const std::string&) {
    // Assigned over the kept entry, so its label reuses its storage.
    if (availableRewards_.empty()) {
        availableRewards_.push_back(settings.reward);
    } else {
        availableRewards_.front() = settings.reward;
    }
    return availableRewards_;
}

AdService::SubscriptionId DesktopAdService::Subscribe(AdEventHandlers handlers) {
    // Ids only grow, so the map runs in subscription order and Update can tell newcomers by their
    // id.
    SubscriptionId id = nextId_++;
    subscribers_[id] = Subscriber{std::move(handlers), false};
    return id;
}

void DesktopAdService::Unsubscribe(SubscriptionId id) {
    auto found = subscribers_.find(id);
    if (found == subscribers_.end()) {
        return;
    }
    if (isDelivering_) {
        // Its handlers may be running now; erased when the delivery ends.
        found->second.unsubscribed = true;
        return;
    }
    subscribers_.erase(found);
}

void DesktopAdService::Queue(Event event) {
    pending_.push_back(std::move(event));
}

// Needs a running showing. The unit pointer is taken out first because reset() destroys its
// holder.
void DesktopAdService::FinishShowing() {
    const std::string* adUnitId = playing_->adUnitId;
    playing_.reset();
    Queue({Event::Kind::Closed, adUnitId, nullptr, {}});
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
    // With 5 seconds of video and 3.5 elapsed, 1.5 are left. Shortening the video to 3 during a
    // showing at 4 would give -1, hence the clamp to 0.
    float left = settings.videoSeconds - playing_->elapsed;
    return {true, left > 0 ? left : 0.0f, *playing_->adUnitId};
}

// Handlers are optional, and calling an empty std::function would throw, so each is tested first.
void DesktopAdService::Deliver(const Event& event, const AdEventHandlers& handlers) const {
    const std::string& id = *event.adUnitId;
    switch (event.kind) {
        case Event::Kind::Loaded:
            if (handlers.onRewardedVideoLoaded) {
                handlers.onRewardedVideoLoaded(id);
            }
            break;
        case Event::Kind::Failed:
            if (handlers.onRewardedVideoFailed) {
                handlers.onRewardedVideoFailed(id, *event.error);
            }
            break;
        case Event::Kind::FailedToPlay:
            if (handlers.onRewardedVideoFailedToPlay) {
                handlers.onRewardedVideoFailedToPlay(id, *event.error);
            }
            break;
        case Event::Kind::ReceivedReward:
            if (handlers.onRewardedVideoReceivedReward) {
                handlers.onRewardedVideoReceivedReward(id, event.reward.label,
                                                       static_cast<float>(event.reward.amount));
            }
            break;
        case Event::Kind::Closed:
            if (handlers.onRewardedVideoClosed) {
                handlers.onRewardedVideoClosed(id);
            }
            break;
    }
}

void DesktopAdService::Update(float dt) {
    for (auto& [adUnitId, unit] : units_) {
        if (!unit.loading) {
            continue;
        }
        // A delay of 1.0 with steps of 0.4 leaves 0.6, 0.2, then -0.2, so the load ends on the
        // third update.
        unit.loadLeft -= dt;
        if (unit.loadLeft > 0) {
            continue;
        }
        unit.loading = false;
        if (settings.fill && !settings.failToLoad) {
            unit.loaded = true;
            Queue({Event::Kind::Loaded, &adUnitId, nullptr, {}});
        } else {
            // "No fill" wins when both failure settings are on.
            Queue({Event::Kind::Failed, &adUnitId, settings.fill ? &kNetworkError : &kNoFill, {}});
        }
    }

    if (playing_) {
        playing_->elapsed += dt;
        // A step that passes both limits counts as watched: closing at 2 of 5 seconds, a single
        // step of 6 still earns the reward.
        bool closedEarly = settings.closeEarlyAfter >= 0 &&
                           playing_->elapsed >= settings.closeEarlyAfter &&
                           playing_->elapsed < settings.videoSeconds;
        if (closedEarly) {
            FinishShowing();
        } else if (playing_->elapsed >= settings.videoSeconds) {
            // Queued before FinishShowing so that the reward precedes Closed, and because that
            // call clears playing_.
            Queue({Event::Kind::ReceivedReward, playing_->adUnitId, nullptr, settings.reward});
            FinishShowing();
        }
    }

    if (pending_.empty() || isDelivering_) {
        return;  // an idle frame allocates nothing; a handler's own Update delivers nothing
    }
    // Events raised by the handlers themselves go out on the next update.
    delivering_.swap(pending_);
    isDelivering_ = true;
    for (const Event& event : delivering_) {
        // Only those subscribed when the event went out hear it; a handler may
        // subscribe or unsubscribe meanwhile (map nodes stay put, erasing waits).
        const SubscriptionId end = nextId_;
        for (const auto& [id, subscriber] : subscribers_) {
            // If nextId_ is 4 when an event starts, a handler that subscribes gets 4 and misses
            // this event, but hears the next one in the batch.
            if (id >= end) {
                break;
            }
            if (!subscriber.unsubscribed) {
                Deliver(event, subscriber.handlers);
            }
        }
    }
    // Must be empty before the next swap, or old events would be queued again.
    delivering_.clear();
    isDelivering_ = false;
    std::erase_if(subscribers_, [](const auto& entry) { return entry.second.unsubscribed; });
}
