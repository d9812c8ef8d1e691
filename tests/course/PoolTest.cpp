/*
 * Checks how a Pool fills its eight lists when it starts, using the inactive template at the front
 * of each list. makePool() sets up templates of counting kinds, and the next h.step() lets the
 * pool start and make its copies. The counting builders note each name in made(), from which the
 * order of the copies is read back. The last test lets buildCourse() supply the pool and its real
 * kinds instead.
 */
#include "course/Pool.h"

#include "CourseWorld.h"

#include "course/CourseBuilder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefabs.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace updraft;
using namespace updraft::test;

namespace {

// Eight stand-in kinds whose builders note the order in which copies are made.
std::vector<std::string>& made() {
    // Shared by the builders and the tests for the whole program run, so makePool() has to clear
    // it for each test.
    static std::vector<std::string> names;
    return names;
}

void registerCountingKinds() {
    for (int k = 0; k < 8; ++k) {
        std::string name = "PoolKind" + std::to_string(k);
        // Registrations outlast a single test, so later tests find these kinds in place and skip
        // them.
        if (Prefabs::isRegistered(name)) continue;
        // The name is captured by value because the builder runs after the loop's string is gone.
        Prefabs::registerPrefab(name, [name](Transform* parent, std::string_view) -> GameObject& {
            made().push_back(name);
            return GameObject::create(name, parent);
        });
    }
}

struct Pools : CourseWorld {
    Pool* pool = nullptr;

    // The order matters: index k pairs a list with PoolKind k, and it is also the order in which a
    // round visits the lists. The pool pointer has to be set first.
    std::array<std::vector<Ref<GameObject>>*, 8> lists() {
        return {&pool->planes,   &pool->missiles, &pool->missilesA, &pool->satalite,
                &pool->astronut, &pool->astroid,  &pool->alien,     &pool->alien2};
    }

    // A pool whose lists each hold one inactive template, except those in `withoutTemplate`.
    void makePool(std::vector<int> withoutTemplate = {}) {
        registerCountingKinds();
        auto& object = h.object("Pool");
        pool = &object.addComponent<Pool>();
        pool->position = {3, -50, 1};
        for (int k = 0; k < 8; ++k) {
            if (std::find(withoutTemplate.begin(), withoutTemplate.end(), k) != withoutTemplate.end()) continue;
            GameObject& kind = Prefabs::instantiate("PoolKind" + std::to_string(k), &object.transform());
            // Turned on purpose, so that a rotation of 0 on the copies shows it was not taken
            // over.
            kind.transform().setRotation(30);
            kind.setActive(false);
            lists()[static_cast<size_t>(k)]->emplace_back(kind);
        }
        // Building the templates ran the counting builders too; clearing here leaves just the
        // pool's own copies to count.
        made().clear();
    }
};

TEST_F(Pools, everyKindEndsWithItsTemplateAndSixtyTwoParkedCopies) {
    makePool();
    h.step();
    for (size_t k = 0; k < 8; ++k) {
        const auto& list = *lists()[k];
        ASSERT_EQ(list.size(), 63u) << "kind " << k;
        // Starts at 1 because entry 0 is the template, which stays where it was made.
        for (size_t i = 1; i < list.size(); ++i) {
            GameObject& copy = *list[i];
            EXPECT_NE(&copy, &*list[0]);
            EXPECT_EQ(copy.name(), "PoolKind" + std::to_string(k) + " (Clone)");
            Vec3 p = copy.transform().position();
            EXPECT_FLOAT_EQ(p.x, 3);
            EXPECT_FLOAT_EQ(p.y, -50);
            EXPECT_FLOAT_EQ(p.z, 1);
            EXPECT_FLOAT_EQ(copy.transform().rotation(), 0) << "no rotation, whatever the template's";
            EXPECT_EQ(copy.transform().parent(), nullptr);
            EXPECT_FALSE(copy.activeSelf()) << "as its template";
        }
    }
}

// There are 8 * 62 = 496 entries, and entry 8 is PoolKind0 again: a round adds one copy to each
// list instead of finishing one list first.
TEST_F(Pools, copiesAreMadeRoundByRoundInTheOrderOfTheLists) {
    makePool();
    h.step();
    ASSERT_EQ(made().size(), 8u * 62u);
    for (size_t i = 0; i < made().size(); ++i) ASSERT_EQ(made()[i], "PoolKind" + std::to_string(i % 8)) << "copy " << i;
    EXPECT_EQ(made().back(), "PoolKind7") << "the last alien2 copy is the last object made";
}

// Index 4 is astronut. The first round copies kinds 0 to 3, which brings those lists to 2 entries,
// and then fails. The list after the gap keeps its template alone, and no second round follows.
TEST_F(Pools, aListWithoutItsTemplateStopsTheFillingThereAndIsReported) {
    LogCapture log;
    makePool({4}); // no astronaut template
    h.step();
    EXPECT_EQ(made().size(), 4u) << "the first round, up to the list without a template";
    EXPECT_EQ(pool->planes.size(), 2u);
    EXPECT_EQ(pool->satalite.size(), 2u);
    EXPECT_TRUE(pool->astronut.empty());
    EXPECT_EQ(pool->astroid.size(), 1u);
    EXPECT_TRUE(log.contains("Pool")) << "the engine names the step that failed";
}

TEST_F(Pools, theCourseParksOneInactiveTemplateOfEachRealKind) {
    CourseParams params;
    CourseObjects course = buildCourse(params);
    // Pointing the fixture at the course's pool lets lists() work without makePool().
    pool = course.pool;
    ASSERT_NE(pool, nullptr);
    h.step();
    for (size_t k = 0; k < 8; ++k) {
        const auto& list = *lists()[k];
        ASSERT_EQ(list.size(), 63u) << "kind " << k;
        EXPECT_FALSE(list[0]->activeSelf());
        EXPECT_FALSE(list.back()->activeSelf());
        EXPECT_FLOAT_EQ(list.back()->transform().position().y, params.poolPosition.y);
    }
    EXPECT_EQ(pool->planes[0]->name(), "Plane");
    EXPECT_EQ(pool->alien2[0]->name(), "AlienBlob");
}

} // namespace
