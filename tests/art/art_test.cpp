/*
 * Checks the shapes the art functions build, as vertex and index data, with no renderer involved.
 * The shared helpers test the data itself: drawable triangles, grey vertices, or the presence of a
 * given colour. A table of pictures then compares each mesh's bounds with a stated box, and
 * further tests cover icons, spikes and shape names. The creature bodies run once per entry of one
 * shape list, which also feeds a comparison of their outlines. Each test builds its own meshes, so
 * no order between them matters.
 */
#include "art/art.hpp"
#include "art/flags.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace art {
namespace {

// A mesh the renderer can draw: whole triangles, every index in range, colours in [0, 1].
void ExpectDrawable(const Image& mesh) {
    // The order matters: the null check comes before anything reads through the pointer, and the
    // index range is checked against a vertex count already known not to be zero.
    ASSERT_NE(mesh, nullptr);
    ASSERT_FALSE(mesh->vertices.empty());
    ASSERT_FALSE(mesh->indices.empty());
    EXPECT_EQ(mesh->indices.size() % 3, 0u);
    const int count = static_cast<int>(mesh->vertices.size());
    for (int i : mesh->indices) {
        ASSERT_GE(i, 0);
        ASSERT_LT(i, count);
    }
    for (const auto& v : mesh->vertices) {
        for (float c : {v.color.r, v.color.g, v.color.b, v.color.a}) {
            ASSERT_GE(c, 0.0f);
            ASSERT_LE(c, 1.0f);
        }
    }
}

// Tinted pictures must be grey, or the tint would not decide their colour.
void ExpectGrey(const Image& mesh) {
    for (const auto& v : mesh->vertices) {
        EXPECT_FLOAT_EQ(v.color.r, v.color.g);
        EXPECT_FLOAT_EQ(v.color.g, v.color.b);
    }
}

// Compares with Color's own ==, without a tolerance, so a picture passes only if at least one
// vertex carries the requested colour unblended and unshaded.
bool HasColor(const Image& mesh, Color c) {
    for (const auto& v : mesh->vertices)
        if (v.color == c) return true;
    return false;
}

// Edges in the picture's own units with y pointing up. The table fills it by position, so the
// field order must stay as it is.
struct Box {
    float minX, minY, maxX, maxY;
};

struct PictureCase {
    const char* name;
    std::function<Image()> make;
    Box expected;
    // Largest allowed error on each of the four edges, in the same units as the box: 1 suits a
    // panel 300 wide, while a spike 0.9 wide is held to 1e-4.
    float tolerance;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PictureCase. With it a failure shows the picture's name instead of a dump of the struct's bytes.
void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, IsDrawableAndFillsItsStatedBox) {
    const PictureCase& c = GetParam();
    const Image mesh = c.make();
    ExpectDrawable(mesh);
    EXPECT_NEAR(mesh->minX, c.expected.minX, c.tolerance);
    EXPECT_NEAR(mesh->minY, c.expected.minY, c.tolerance);
    EXPECT_NEAR(mesh->maxX, c.expected.maxX, c.tolerance);
    EXPECT_NEAR(mesh->maxY, c.expected.maxY, c.tolerance);
}

// Shared by the three plain grounds: the walking surface is at y = 0 and the body hangs below it.
// The sign ground has the same base but rises to 0.8, so it states its own box.
const Box kStep{-2.3f, -0.55f, 2.3f, 0};

// A box need not be symmetric about the pivot. Panel(300, 200) spans 100 up but 106 down,
// Button(200, 80) 40 up and 46 down, and Meter(300, 30) 15 up and 18 down, so the drawn height is
// more than the height passed in. For Star(0.4) the top point is at 0.4, the side points at 0.4 *
// sin 72° = 0.38 and the feet at -0.4 * cos 36° = -0.32.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureTest,
    ::testing::Values(
        PictureCase{"leg", CreatureLeg, {-0.05f, -0.16f, 0.05f, 0}, 0.02f},
        PictureCase{"leaf",
                    [] {
                        return Leaf({0.4f, 0.7f, 0.3f, 1});
                    },
                    {-0.05f, -0.05f, 0.05f, 0.05f},
                    0.02f},
        PictureCase{"normal ground", NormalGround, kStep, 0.01f},
        PictureCase{"closed ground", ClosedGround, kStep, 0.01f},
        PictureCase{"hazard ground", HazardGround, kStep, 0.01f},
        PictureCase{"sign ground", SignGround, {-2.3f, -0.55f, 2.3f, 0.8f}, 0.03f},
        PictureCase{"step edge", StepEdge, {-0.15f, 0, 0.15f, 0.5f}, 0.03f},
        PictureCase{"hill edge", HillEdge, {-0.15f, 0, 0.15f, 0.53f}, 0.03f},
        PictureCase{"spike", [] { return Spike(0.9f, 0.35f); }, {-0.45f, 0, 0.45f, 0.35f}, 1e-4f},
        PictureCase{"coin", Coin, {-0.17f, -0.17f, 0.17f, 0.17f}, 0.005f},
        PictureCase{"boulder", [] { return Boulder(0.4f); }, {-0.4f, -0.4f, 0.4f, 0.4f}, 0.03f},
        PictureCase{"plant", Plant, {-0.29f, 0, 0.29f, 0.5f}, 0.03f},
        PictureCase{"perfect line", PerfectLine, {-0.35f, -0.04f, 0.35f, 0.04f}, 0.005f},
        PictureCase{"flag", Flag, {-0.13f, 0, 0.55f, 1.0f}, 0.03f},
        PictureCase{"star", [] { return Star(0.4f); }, {-0.38f, -0.32f, 0.38f, 0.4f}, 0.02f},
        PictureCase{"zap glow", ZapGlow, {-0.5f, -0.5f, 0.5f, 0.5f}, 0.01f},
        PictureCase{"sky", Sky, {-6, -10, 6, 10}, 1e-4f},
        PictureCase{"hills", HillBackdrop, {-6, 0, 6, 5.1f}, 0.15f},
        PictureCase{"panel",
                    [] {
                        return Panel(300, 200, {1, 0.95f, 0.9f, 1});
                    },
                    {-150, -106, 150, 100},
                    1},
        PictureCase{"button",
                    [] {
                        return Button(200, 80, {0.4f, 0.8f, 0.3f, 1});
                    },
                    {-100, -46, 100, 40},
                    1},
        PictureCase{"coin icon", [] { return CoinIcon(48); }, {-24, -24, 24, 24}, 0.5f},
        PictureCase{"coin bag", [] { return CoinBag(100); }, {-45, -50, 45, 50}, 6},
        PictureCase{"meter", [] { return Meter(300, 30); }, {-150, -18, 150, 15}, 1}),
    [](const auto& info) {
        // Test names may not contain spaces, so "coin icon" is registered as "coin_icon". Names
        // must also stay unique after this replacement.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(IconTest, WhiteIconsFillTheirBox) {
    constexpr float kPx = 64;
    const std::function<Image(float)> icons[] = {IconPlay,        IconHome,  IconCharacter,
                                                 IconLeaderboard, IconClose, IconAd};
    for (const auto& make : icons) {
        const Image icon = make(kPx);
        ExpectDrawable(icon);
        ExpectGrey(icon);
        // At 64 px the icon must lie within -32 to 32 on both axes, with no tolerance, and span
        // more than 38.4 px each way. The lower limit catches an icon that ignores its size
        // argument or shrinks to a dot, and still leaves room for shapes that are not square.
        EXPECT_GE(icon->minX, -kPx / 2);
        EXPECT_LE(icon->maxX, kPx / 2);
        EXPECT_GE(icon->minY, -kPx / 2);
        EXPECT_LE(icon->maxY, kPx / 2);
        EXPECT_GT(icon->maxX - icon->minX, 0.6f * kPx);
        EXPECT_GT(icon->maxY - icon->minY, 0.6f * kPx);
    }
}

TEST(TintTest, TintedPicturesAreGrey) {
    ExpectGrey(CreatureLeg());
    ExpectGrey(PerfectLine());
}

TEST(SpikeTest, AnyBoxGivesARowFillingIt) {
    // Proportions from tall and narrow to long and flat, plus a tiny one. Whatever the row looks
    // like inside, it must reach all four edges: 1.6 by 0.3 gives x from -0.8 to 0.8 and y from 0
    // to 0.3.
    const struct {
        float w, h;
    } boxes[] = {{0.2f, 0.4f}, {1.6f, 0.3f}, {0.05f, 0.05f}, {3.0f, 0.2f}};
    for (const auto& box : boxes) {
        const Image spike = Spike(box.w, box.h);
        ExpectDrawable(spike);
        EXPECT_NEAR(spike->minX, -box.w / 2, 1e-4f);
        EXPECT_NEAR(spike->maxX, box.w / 2, 1e-4f);
        EXPECT_NEAR(spike->minY, 0, 1e-4f);
        EXPECT_NEAR(spike->maxY, box.h, 1e-4f);
    }
    ExpectDrawable(Spike(0, 0));  // a degenerate box still draws a tiny row, not garbage
}

TEST(ParseBodyShapeTest, KnowsEveryNameAndRejectsOthers) {
    const struct {
        const char* name;
        BodyShape shape;
        bool ok;
    } cases[] = {{"round", BodyShape::Round, true},   {"tall", BodyShape::Tall, true},
                 {"wide", BodyShape::Wide, true},     {"pear", BodyShape::Pear, true},
                 {"drop", BodyShape::Drop, true},     {"bean", BodyShape::Bean, true},
                 {"square", BodyShape::Square, true}, {"star", BodyShape::Star, true},
                 {"Round", BodyShape::Round, false},  {"", BodyShape::Round, false},
                 {"blob", BodyShape::Round, false}};
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so the parser has to write it on success
        // and on failure alike. The flag is needed because a rejected name also returns Round, as
        // "blob" does, and matching is case-sensitive: "Round" is rejected.
        bool ok = !c.ok;
        EXPECT_EQ(ParseBodyShape(c.name, ok), c.shape) << c.name;
        EXPECT_EQ(ok, c.ok) << c.name;
    }
}

// Kept by hand: a new BodyShape is covered by the body and outline tests only once it is added
// here.
constexpr BodyShape kShapes[] = {BodyShape::Round,  BodyShape::Tall, BodyShape::Wide,
                                 BodyShape::Pear,   BodyShape::Drop, BodyShape::Bean,
                                 BodyShape::Square, BodyShape::Star};
constexpr Color kBody{0.9f, 0.5f, 0.3f, 1};
constexpr Color kBelly{1, 0.95f, 0.85f, 1};

class BodyTest : public ::testing::TestWithParam<BodyShape> {};

TEST_P(BodyTest, StandsOnItsPivotAtAboutCreatureSize) {
    for (const Image& body :
         {CreatureBody(GetParam(), kBody, kBelly), DeadBody(GetParam(), kBody, kBelly)}) {
        ExpectDrawable(body);
        // The outline sits a hair below the feet; the legs hide it.
        EXPECT_NEAR(body->minY, 0, 0.03f);
        // Centred on the pivot to within 0.01, so a body does not shift sideways when it is
        // mirrored or swapped for another shape.
        EXPECT_NEAR((body->minX + body->maxX) / 2, 0, 0.01f);
        EXPECT_GT(body->maxX - body->minX, 0.45f);
        EXPECT_LT(body->maxX - body->minX, 0.8f);
        EXPECT_GT(body->maxY - body->minY, 0.45f);
        EXPECT_LT(body->maxY - body->minY, 0.8f);
        EXPECT_TRUE(HasColor(body, kBody));
        EXPECT_TRUE(HasColor(body, kBelly));
    }
}

TEST_P(BodyTest, DeadFaceDiffersButSilhouetteMatches) {
    const Image alive = CreatureBody(GetParam(), kBody, kBelly);
    const Image dead = DeadBody(GetParam(), kBody, kBelly);
    EXPECT_FLOAT_EQ(alive->minX, dead->minX);
    EXPECT_FLOAT_EQ(alive->maxX, dead->maxX);
    EXPECT_FLOAT_EQ(alive->minY, dead->minY);
    EXPECT_FLOAT_EQ(alive->maxY, dead->maxY);
    // The faces are told apart by vertex count alone, so a dead face that merely moved or
    // recoloured the same number of vertices would fail here. The silhouettes are compared by
    // their bounds.
    EXPECT_NE(alive->vertices.size(), dead->vertices.size());
}

INSTANTIATE_TEST_SUITE_P(Shapes, BodyTest, ::testing::ValuesIn(kShapes));

// Each shape's silhouette (its outline fan, drawn first) is its own.
TEST(BodyShapesTest, EveryShapeHasItsOwnOutline) {
    std::vector<std::vector<std::pair<float, float>>> outlines;
    for (BodyShape shape : kShapes) {
        const Image body = CreatureBody(shape, kBody, kBelly);
        std::vector<std::pair<float, float>> points;
        for (const auto& v : body->vertices) {
            // The outline ends at the first vertex whose colour differs from the very first one.
            // This relies on the outline being emitted first and on the next layer having another
            // colour.
            if (!(v.color == body->vertices.front().color)) break;
            points.emplace_back(v.x, v.y);
        }
        outlines.push_back(points);
    }
    // Compares each pair once. Two outlines count as different if a single point or their point
    // counts differ.
    for (size_t i = 0; i < outlines.size(); ++i)
        for (size_t j = i + 1; j < outlines.size(); ++j)
            EXPECT_NE(outlines[i], outlines[j]) << i << " vs " << j;
}

}  // namespace
}  // namespace art
