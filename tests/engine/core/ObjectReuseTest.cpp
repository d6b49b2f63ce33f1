#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Scene.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

struct Part : Component {
    const char* TypeName() const override { return "Part"; }
    bool WantsUpdate() const override { return false; }
};

// Objects made after a destroy take over the destroyed ones' lists: they start with
// their own Transform alone and no children, whatever the lists held before.
TEST(ObjectReuseTest, ObjectsMadeAfterADestroyStartWithTheirTransformAlone) {
    Scene scene;
    for (int round = 0; round < 3; ++round) {
        GameObject& parent = scene.CreateGameObject("Parent");
        for (int i = 0; i < 6; ++i) {
            scene.CreateGameObject("Child", &parent).AddComponent<Part>();
            parent.AddComponent<Part>();
        }
        ASSERT_EQ(parent.components().size(), 7u);
        scene.Destroy(parent);
        scene.ProcessDestroys();
        ASSERT_EQ(scene.ObjectCount(), 0u);

        for (int i = 0; i < 7; ++i) {
            GameObject& made = scene.CreateGameObject("Made");
            ASSERT_EQ(made.components().size(), 1u);
            EXPECT_EQ(made.components().front().get(), &made.transform());
            EXPECT_EQ(made.GetComponent<Transform>(), &made.transform());
            EXPECT_EQ(&made.transform().gameObject(), &made);
            EXPECT_TRUE(made.children().empty());
            EXPECT_EQ(made.GetComponent<Part>(), nullptr);
        }
        // The Transform stays, as ever, when asked to go on its own.
        GameObject& first = *scene.roots().front();
        Log::SetStderrEnabled(false);
        scene.DestroyImmediate(first.transform());
        Log::SetStderrEnabled(true);
        EXPECT_EQ(first.components().size(), 1u);
        for (GameObject* o : std::vector<GameObject*>(scene.roots())) {
            scene.DestroyImmediate(*o);
        }
    }
}

}  // namespace
}  // namespace engine
