#include "highway/highway_pooling.h"

#include <algorithm>

#include "highway/turn_rule.h"
#include "platform/runtime/runtime.h"
#include "traffic/traffic_pooling.h"

namespace Kestrel {

using Corvid::Traffic::TrafficPath;

void HighwayPooling::OnStart() {
    highwayPieces.clear();
    for (HighwayPiece* piece : runtime().FindObjectsOfType<HighwayPiece>()) highwayPieces.emplace_back(piece);
    // Runs up to its first wait at once, so the chain is never empty at the first physics step.
    StartSequence(Initialize());
}

Engine::Sequence HighwayPooling::Initialize() {
    if (!initalPiece) {
        runtime().ReportError("HighwayPooling: initalPiece is not set; the road stays unbuilt");
        co_return;
    }
    usedHighways_.push_back(initalPiece);
    for (const Engine::Ref<HighwayPiece>& piece : highwayPieces)
        if (piece && piece != initalPiece) piece->OnSetUnused();
    for (int32_t i = 0; i < numOfActivePiece; ++i) {
        Push();
        // Appends stay a physics step apart, as the road content expects of its moved bodies.
        co_await Engine::NextPhysicsStep();
    }
}

void HighwayPooling::OnPhysicsStep() {
    if (PastOldestPiece()) NextPhase();
}

bool HighwayPooling::PastOldestPiece() const {
    if (usedHighways_.empty() || !usedHighways_.front() || !player) return false;
    const HighwayPiece& first = *usedHighways_.front();
    const Engine::Transform& finishConnector = first.finishTransform();
    const Engine::Vec3 f = finishConnector.position();
    const Engine::Vec3 r = finishConnector.right();
    const Engine::Vec3 s = first.startTransform().position();
    const Engine::Vec3 p = player->transform().position();
    // y of R × (F − P): positive once the player is beyond the finish line.
    const bool beyondFinish = r.z * (f.x - p.x) - r.x * (f.z - p.z) > 0.0f;
    return beyondFinish && Engine::Distance(p, f) > distanceThreshold && Engine::Distance(p, s) > distanceThreshold;
}

void HighwayPooling::NextPhase() {
    // The second-newest piece is far enough ahead to be out of sight yet already on the road.
    std::vector<Engine::Ref<TrafficPath>> paths;
    if (usedHighways_.size() >= 2)
        if (HighwayPiece* spawnPiece = usedHighways_[usedHighways_.size() - 2].get())
            for (TrafficPath* path : spawnPiece->gameObject().GetComponentsInChildren<TrafficPath>())
                if (path->enabled()) paths.emplace_back(path);

    const std::size_t before = usedHighways_.size();
    Push();
    // No compatible piece outside the chain: keep the chain whole (retiring would shorten it for
    // good) and ask no traffic; the advance test still holds, so the append is retried next step.
    if (usedHighways_.size() == before) return;
    Shift();
    RequestTraffic(std::move(paths), runtime().random().RangeInclusive(2, 3));
}

void HighwayPooling::RequestTraffic(std::vector<Engine::Ref<TrafficPath>> paths, int32_t maxCount) {
    if (trafficPooling) trafficPooling->SpawnTrafficWithDelay(std::move(paths), maxCount);
}

std::vector<HighwayPiece*> HighwayPooling::Candidates(const HighwayPiece& last) const {
    const bool lastIsTransition = last.startContactType() != last.finishContactType();
    std::vector<HighwayPiece*> out;
    for (const Engine::Ref<HighwayPiece>& ref : highwayPieces) {
        HighwayPiece* piece = ref.get();
        if (!piece || std::find(usedHighways_.begin(), usedHighways_.end(), ref) != usedHighways_.end()) continue;
        if (piece->startContactType() != last.finishContactType()) continue;
        // A transition is never undone by the very next piece.
        if (lastIsTransition && piece->finishContactType() == last.startContactType()) continue;
        out.push_back(piece);
    }
    return out;
}

void HighwayPooling::Push() {
    if (usedHighways_.empty() || !usedHighways_.back()) return;
    HighwayPiece& last = *usedHighways_.back();
    std::vector<HighwayPiece*> candidates = Candidates(last);
    if (candidates.empty()) return;

    const Engine::Transform& end = last.finishTransform();
    HighwayDirectionType preferred;
    if (end.position().Length() < farDistanceFromOrigin) {
        const TurnWeights w = TurnWeightsAfter(lastLastPiece, lastPiece);
        preferred = ChooseRandom(w.straight, w.left, w.right);
    } else {
        preferred = BendTowardOrigin(end.position(), end.forward());
    }

    std::vector<HighwayPiece*> preferredOnes;
    for (HighwayPiece* piece : candidates)
        if (piece->directionType() == preferred) preferredOnes.push_back(piece);
    const std::vector<HighwayPiece*>& pick = preferredOnes.empty() ? candidates : preferredOnes;
    HighwayPiece& chosen = *pick[runtime().random().RangeInclusive(0, static_cast<int>(pick.size()) - 1)];

    // Setting a kinematic body's pose teleports it (at rest), so the jump flings nothing.
    chosen.OnSetUsed();
    chosen.ConnectTo(end);
    usedHighways_.emplace_back(&chosen);
    lastLastPiece = lastPiece;
    lastPiece = chosen.directionType();
}

void HighwayPooling::Shift() {
    if (usedHighways_.empty()) return;
    if (HighwayPiece* first = usedHighways_.front().get()) first->OnSetUnused();
    usedHighways_.erase(usedHighways_.begin());
}

HighwayDirectionType HighwayPooling::ChooseRandom(float straightWeight, float leftWeight, float rightWeight) {
    const float r = runtime().random().Range(0.0f, straightWeight + rightWeight + leftWeight);
    return DirectionForDraw(r, straightWeight, leftWeight, rightWeight);
}

}  // namespace Kestrel
