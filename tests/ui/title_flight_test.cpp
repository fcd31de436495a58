// The title camera over the real highway: the chain of road pieces follows it, and it flies on
// from lane to lane above the road.
#include <gtest/gtest.h>

#include <cmath>

#include "content/highway_scenes.h"
#include "content/layers.h"
#include "highway/highway_pooling.h"
#include "platform/runtime/camera.h"
#include "platform/runtime/runtime.h"
#include "traffic/traffic_path.h"
#include "traffic/traffic_path_tracker.h"
#include "ui/title_camera.h"

namespace Kestrel {
namespace {

using Corvid::Traffic::TrafficPath;
using Corvid::Traffic::TrafficPathTracker;
using Engine::Vec3;

// Loads the highway and the title camera as two scenes, puts the camera above a lane and runs it
// frame by frame. Each frame reads the lane and the progress from the tracker, and compares the
// camera's heading and position with that point of the lane. Only the worst values and the counts
// are kept, and they are checked once after the loop.
TEST(TitleFlight, CruisesAlongTheHighwayLanesFromPieceToPiece) {
    Engine::Runtime rt;
    rt.random().Seed(3u);
    rt.printErrors = false;
    Content::SetUpLayers(rt);
    rt.RegisterScene(Content::kHighwayScene, Content::BuildHighwayScene);
    rt.RegisterScene("Title", [](Engine::Scene& scene) {
        Engine::GameObject& cam = scene.CreateObject("TitleCamera");
        cam.transform().set_position({0, 0, 0});
        cam.AddComponent<Engine::Camera>();
        cam.AddComponent<TrafficPathTracker>();
        TitleCamera& title = cam.AddComponent<TitleCamera>();
        title.speed = 20;
        title.height = 3;
        HighwayPooling& pooling = scene.CreateObject("HighwayPooling").AddComponent<HighwayPooling>();
        pooling.player = cam;
        pooling.initalPiece = Content::FindInitialPiece(scene.runtime());
    });
    // The highway has to be loaded first, because the title scene's builder looks up the initial
    // piece while it runs. The additive load then leaves the highway in place.
    rt.LoadSceneNow(Content::kHighwayScene);
    rt.LoadSceneNow("Title", Engine::LoadSceneMode::Additive);
    Engine::GameObject& cam = *rt.Find("TitleCamera");
    // Start above the first lane of the initial piece, looking along it.
    TrafficPath& first = *Content::FindInitialPiece(rt)->transform().Find("Lane 0.0")->gameObject().GetComponent<TrafficPath>();
    cam.transform().SetPositionAndRotation(first.GetPathPosition(1) + Vec3{0, 3, 0},
                                           Engine::LookRotation(first.GetPathDirection(1)));
    const TrafficPathTracker& tracker = *cam.GetComponent<TrafficPathTracker>();

    const TrafficPath* lane = nullptr;
    int switches = 0, withoutLane = 0;
    float worstOffLane = 0, worstHeading = 0;
    const Vec3 start = cam.transform().position();
    // 5400 frames of 1/60 s are 90 s, at speed 20 a path of about 1800, which leaves room for
    // curves in the straight-line distance checked below.
    for (int i = 0; i < 60 * 90; ++i) {
        rt.Frame(1.0f / 60.0f);
        if (!tracker.path()) {
            ++withoutLane;
            continue;
        }
        // The lane starts as null, so the first one counts too: 4 switches mean three handovers.
        if (tracker.path() != lane) ++switches;
        lane = tracker.path();
        worstHeading = std::max(worstHeading, Engine::Angle(cam.transform().forward(),
                                                            lane->GetPathDirection(tracker.progressDistance())));
        const Vec3 onLane = tracker.path()->GetPathPosition(tracker.progressDistance());
        // The distance includes the flying height of 3, so the limit of 10 allows about 9.5
        // sideways.
        worstOffLane = std::max(worstOffLane, Engine::Distance(onLane, cam.transform().position()));
    }
    const float flown = Engine::Distance(start, cam.transform().position());
    EXPECT_GE(switches, 4);  // pieces are about 400 m long: a lane each
    EXPECT_LT(worstHeading, 30.0f);
    EXPECT_EQ(withoutLane, 0);
    EXPECT_LT(worstOffLane, 10.0f);
    EXPECT_GT(flown, 1000.0f);
    EXPECT_TRUE(rt.errors().empty()) << rt.errors().front();
}

}  // namespace
}  // namespace Kestrel
