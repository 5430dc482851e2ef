// Contact reactions: transports, creatures, crawlers, players, other movers, and the
// touch effects on the object that was hit.
#include "test_sim_world.h"

#include "object_draw.h"
#include "react.h"

using namespace simtest;

namespace {

// Mover 0 has hit object 1 while heading right and up: both axes frozen, as the
// collision pass leaves them.
void Contact(const std::string& moverType, const std::string& otherType, int32_t player = 0) {
    FreshWorld(2);
    WorldObject& m = Place(0, moverType, 0, 0);
    m.worldFTileMoveH = 1;
    m.worldFTileMoveV = -1;
    m.CanMoveH = 0;
    m.CanMoveV = 0;
    // Any value other than 0 makes the mover a player, which selects another reaction unless its
    // type has one of its own.
    m.worldFTilePlayerID = player;
    Place(1, otherType, 0, 0);
}

TEST(SimReact, TransportReleasesItsAxisHoldsTheOtherAndSetsTheDirection) {
    // Contact starts each row with heading (1, -1), so only WALKDOWN and WALKLEFT show a changed
    // direction; for WALKUP and WALKRIGHT the released axis is the visible effect. A WALL with the
    // flag set and a WALKLEFT without it leave everything as it was.
    struct Case {
        const char* type;
        int8_t transport, canH, canV;
        float h, v;
    } cases[] = {
        {"WALKDOWN", 1, 0, 1, 1, 1},   {"WALKUP", 1, 0, 1, 1, -1}, {"WALKLEFT", 1, 1, 0, -1, -1},
        {"WALKRIGHT", 1, 1, 0, 1, -1}, {"WALL", 1, 0, 0, 1, -1},   {"WALKLEFT", 0, 0, 0, 1, -1},
    };
    for (const Case& c : cases) {
        Contact("ROCK", c.type, 1);  // a player: its own reaction draws nothing
        World.Objects[0].CanMoveH = 0;
        World.Objects[0].CanMoveV = 0;
        World.Objects[1].worldFTileTransport = c.transport;
        PfRandomSeed(5);
        ReactToContact(0, 1);
        const WorldObject& m = World.Objects[0];
        // The player reaction must leave these flags alone on a transport: freezing both axes
        // again would undo the release.
        EXPECT_EQ(m.CanMoveH, c.canH) << c.type << int(c.transport);
        EXPECT_EQ(m.CanMoveV, c.canV) << c.type << int(c.transport);
        EXPECT_FLOAT_EQ(m.worldFTileMoveH, c.h) << c.type << int(c.transport);
        EXPECT_FLOAT_EQ(m.worldFTileMoveV, c.v) << c.type << int(c.transport);
        // With nothing drawn, this is still the first number of seed 5; a single draw inside the
        // reaction would shift the sequence.
        const int32_t next = PfRandom(1000000);
        EXPECT_EQ(next, DrawAfter(5, {}, 1000000)) << "no draw";
    }
}

TEST(SimReact, MoverReactionsByType) {
    struct Case {
        const char* mover;
        const char* other;
        int32_t player;
        // Each pair is the upper bound of a draw and the value it has to give, in drawing order:
        // {10, 6} is a draw from 0..10 that yields 6.
        std::vector<std::pair<int32_t, int32_t>> draws;
        int8_t canH, canV;
        // Expected heading, starting from (1, -1). A LIGHTBLUE reversal flips both factors to (-1,
        // 1), while the two draws of other movers flip one factor each.
        float h, v;
    } cases[] = {
        // LIGHTBLUE: passes its own kind and vegetation, reverses on draws above 5.
        {"LIGHTBLUE", "LIGHTBLUE", 0, {{10, 6}}, 1, 1, -1, 1},
        {"LIGHTBLUE", "LIGHTBLUE", 0, {{10, 5}}, 1, 1, 1, -1},
        {"LIGHTBLUE", "TRANSVEGI", 0, {}, 1, 1, 1, -1},
        {"LIGHTBLUE", "WALL", 0, {{10, 10}}, 0, 0, -1, 1},
        {"LIGHTBLUE", "WALL", 0, {{10, 0}}, 0, 0, 1, -1},
        // Crawlers and players stop at anything but vegetation, and never turn here.
        {"BASEWANZE", "TRANSVEGI", 0, {}, 1, 1, 1, -1},
        {"BASEWANZE", "WALL", 0, {}, 0, 0, 1, -1},
        {"YELLOWSPIDER", "TRANSVEGI", 0, {}, 1, 1, 1, -1},
        {"YELLOWSPIDER", "LIGHTBLUE", 0, {}, 0, 0, 1, -1},
        {"ROCK", "TRANSVEGI", 3, {}, 1, 1, 1, -1},
        {"ROCK", "WALL", 3, {}, 0, 0, 1, -1},
        // A creature's type wins over being a player.
        {"LIGHTBLUE", "TRANSVEGI", 3, {}, 1, 1, 1, -1},
        // Any other mover: two independent draws, 5 turns it horizontally, 1 vertically.
        {"GREENFIREFLY", "WALL", 0, {{10, 5}, {10, 1}}, 0, 0, -1, 1},
        {"GREENFIREFLY", "WALL", 0, {{10, 5}, {10, 0}}, 0, 0, -1, -1},
        {"GREENFIREFLY", "WALL", 0, {{10, 4}, {10, 1}}, 0, 0, 1, 1},
        {"GREENFIREFLY", "TRANSVEGI", 0, {{10, 6}, {10, 2}}, 0, 0, 1, -1},
    };
    for (const Case& c : cases) {
        Contact(c.mover, c.other, c.player);
        const uint64_t seed = c.draws.empty() ? 9 : SeedFor(c.draws);
        // Rows without draws skip SeedFor, so the generator is seeded here to give both kinds of
        // row a known start.
        PfRandomSeed(seed);
        ReactToContact(0, 1);
        const WorldObject& m = World.Objects[0];
        const std::string what = std::string(c.mover) + " on " + c.other;
        EXPECT_EQ(m.CanMoveH, c.canH) << what;
        EXPECT_EQ(m.CanMoveV, c.canV) << what;
        EXPECT_FLOAT_EQ(m.worldFTileMoveH, c.h) << what;
        EXPECT_FLOAT_EQ(m.worldFTileMoveV, c.v) << what;
        std::vector<int32_t> maxima;
        // Replaying the same bounds from the same seed gives the number that must come next, so a
        // missing or extra draw shows up even when the heading is right.
        for (const auto& d : c.draws) maxima.push_back(d.first);
        const int32_t next = PfRandom(1000000);
        EXPECT_EQ(next, DrawAfter(seed, maxima, 1000000)) << what << ": number of draws";
    }
}

TEST(SimReact, LightBlueOnWalkLeftIsSentLeftThenMayReverseRight) {
    Contact("LIGHTBLUE", "WALKLEFT");
    World.Objects[0].worldFTileMoveH = -1;
    World.Objects[0].worldFTileMoveV = 0;
    World.Objects[1].worldFTileTransport = 1;
    SeedFor({{10, 7}});
    ReactToContact(0, 1);
    // The transport sets -1 first, then the draw of 7, above 5, reverses it to 1. In the opposite
    // order the result would be -1.
    EXPECT_FLOAT_EQ(World.Objects[0].worldFTileMoveH, 1);
    EXPECT_EQ(World.Objects[0].CanMoveH, 1);
    // Still held by the transport: WALKLEFT is neither vegetation nor the creature's own kind, so
    // its reaction releases nothing.
    EXPECT_EQ(World.Objects[0].CanMoveV, 0);
}

TEST(SimReact, TouchTransparencyIgnoresLightBlue) {
    for (const char* mover : {"LIGHTBLUE", "BASEWANZE"}) {
        Contact(mover, "TRANSVEGI");
        World.Objects[1].worldFTileTransparency = 255;
        World.Objects[1].worldFTileTouchTransparency = 90;
        ReactToContact(0, 1);
        // mover is a plain char pointer; wrapping it in a string compares the text instead of the
        // addresses.
        EXPECT_FLOAT_EQ(World.Objects[1].worldFTileTransparency, std::string(mover) == "LIGHTBLUE" ? 255 : 90) << mover;
    }
}

TEST(SimReact, TouchSpinGrowsByTheMoversHeadingAndStaysWithinOneRadian) {
    struct Case {
        // A touch adds a tenth of h + v: (1, 1) gives 0.2 and (1, -1) cancels out to 0. The last
        // two rows reach 1.15 and -1.1 before the clamp.
        float h, v, spin0, spin1;
    } cases[] = {
        {1, 1, 0, 0.2f}, {1, -1, 0.3f, 0.3f}, {-1, -1, 0, -0.2f}, {1, 1, 0.95f, 1.0f}, {-1, -1, -0.9f, -1.0f},
    };
    for (const Case& c : cases) {
        // A BASEWANZE never turns in its own reaction, so the heading set below is the one the
        // spin is computed from.
        Contact("BASEWANZE", "DEFAULTROTOR");
        World.Objects[0].worldFTileMoveH = c.h;
        World.Objects[0].worldFTileMoveV = c.v;
        World.Objects[1].worldFTileTouchRotate = 1;
        World.Objects[1].worldFTileRotate = c.spin0;
        ReactToContact(0, 1);
        EXPECT_FLOAT_EQ(World.Objects[1].worldFTileRotate, c.spin1) << c.h << c.v << c.spin0;
    }
}

TEST(SimReact, RepeatedTouchesWithDecayNeverSpinPastOne) {
    // One contact per frame, then the end-of-frame pass. Heading (1, 1) adds 0.2 and the
    // pass takes 0.05 off: 0.15 a frame until the clamp at 1.0 holds it at 1.0 / 0.95.
    // Heading (-1, -0.5) adds -0.15 and the pass gives 0.05 back.
    struct Case {
        float h, v;
        // Both lists are indexed by the same frame number and need equal lengths.
        std::vector<float> touched, decayed;
    } cases[] = {
        {1,
         1,
         {0.2f, 0.35f, 0.5f, 0.65f, 0.8f, 0.95f, 1.0f, 1.0f},
         {0.15f, 0.3f, 0.45f, 0.6f, 0.75f, 0.9f, 0.95f, 0.95f}},
        {-1, -0.5f, {-0.15f, -0.25f, -0.35f}, {-0.1f, -0.2f, -0.3f}},
    };
    for (const Case& c : cases) {
        Contact("BASEWANZE", "DEFAULTROTOR");
        World.Objects[0].worldFTileMoveH = c.h;
        World.Objects[0].worldFTileMoveV = c.v;
        World.Objects[1].worldFTileTouchRotate = 1;
        // Contact is not called again between frames, so the spin carries over: 0 + 0.2 - 0.05 =
        // 0.15, then 0.15 + 0.2 = 0.35.
        for (size_t frame = 0; frame < c.touched.size(); ++frame) {
            ReactToContact(0, 1);
            // Rounding errors of the repeated float sums add up over the frames, hence a tolerance
            // wider than that of EXPECT_FLOAT_EQ.
            EXPECT_NEAR(World.Objects[1].worldFTileRotate, c.touched[frame], 1e-5) << c.h << " frame " << frame;
            // Takes the decay off after the touch and towards zero for either sign, so -0.15
            // becomes -0.1.
            PresentObject(1);
            EXPECT_NEAR(World.Objects[1].worldFTileRotate, c.decayed[frame], 1e-5) << c.h << " frame " << frame;
        }
    }
}

TEST(SimReact, IndicesOutsideTheTableAreIgnored) {
    Contact("LIGHTBLUE", "WALL");
    // The table holds indices 0 and 1, so 2 is the first one past its end. Bad values appear on
    // the mover's side as well as on the other's.
    for (auto [a, b] : {std::pair{-1, 1}, {0, 2}, {0, -7}, {INT32_MAX, 0}}) {
        ReactToContact(a, b);
        // The single reactions are called directly too, since each has to check its indices itself
        // and not rely on ReactToContact.
        ReactTransport(a, b);
        ReactLightBlue(a, b);
        ReactCrawler(a, b);
        ReactPlayer(a, b);
    }
    // Object 0 was a valid mover in two of the pairs, yet it is still frozen and heading right.
    EXPECT_EQ(World.Objects[0].CanMoveH, 0);
    EXPECT_FLOAT_EQ(World.Objects[0].worldFTileMoveH, 1);
}

}  // namespace
