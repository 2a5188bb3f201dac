/*
 * Checks the easing curves in three ways: their numbers, their names and their use as a reflected
 * component field. The numeric test walks a table of sampled values and compares each curve with
 * it, then checks the ends and times beyond them. The name test runs over the indices below
 * Ease::kCount instead, so it does not depend on the table. The field test goes through setField
 * and getField on a small component, where one curve can be given as a name or as an index but
 * reads back as a name.
 */
#include "engine/tween/Ease.h"

#include "engine/reflect/TypeRegistry.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {

struct Known {
    Ease ease;
    float at[3];  // values at t = 0.25, 0.5, 0.75
};

// Reference values of the standard curves, computed independently in double precision.
const Known kKnown[] = {
    {Ease::Linear, {0.250000f, 0.500000f, 0.750000f}},
    {Ease::InSine, {0.076120f, 0.292893f, 0.617317f}},
    {Ease::OutSine, {0.382683f, 0.707107f, 0.923880f}},
    {Ease::InOutSine, {0.146447f, 0.500000f, 0.853553f}},
    {Ease::InQuad, {0.062500f, 0.250000f, 0.562500f}},
    {Ease::OutQuad, {0.437500f, 0.750000f, 0.937500f}},
    {Ease::InOutQuad, {0.125000f, 0.500000f, 0.875000f}},
    {Ease::InCubic, {0.015625f, 0.125000f, 0.421875f}},
    {Ease::OutCubic, {0.578125f, 0.875000f, 0.984375f}},
    {Ease::InOutCubic, {0.062500f, 0.500000f, 0.937500f}},
    {Ease::InQuart, {0.003906f, 0.062500f, 0.316406f}},
    {Ease::OutQuart, {0.683594f, 0.937500f, 0.996094f}},
    {Ease::InOutQuart, {0.031250f, 0.500000f, 0.968750f}},
    {Ease::InQuint, {0.000977f, 0.031250f, 0.237305f}},
    {Ease::OutQuint, {0.762695f, 0.968750f, 0.999023f}},
    {Ease::InOutQuint, {0.015625f, 0.500000f, 0.984375f}},
    {Ease::InExpo, {0.005524f, 0.031250f, 0.176777f}},
    {Ease::OutExpo, {0.823223f, 0.968750f, 0.994476f}},
    {Ease::InOutExpo, {0.015625f, 0.500000f, 0.984375f}},
    {Ease::InCirc, {0.031754f, 0.133975f, 0.338562f}},
    {Ease::OutCirc, {0.661438f, 0.866025f, 0.968246f}},
    {Ease::InOutCirc, {0.066987f, 0.500000f, 0.933013f}},
    {Ease::InBack, {-0.064137f, -0.087698f, 0.182590f}},
    {Ease::OutBack, {0.817410f, 1.087697f, 1.064137f}},
    {Ease::InOutBack, {-0.099682f, 0.500000f, 1.099682f}},
    {Ease::InElastic, {-0.005524f, -0.015625f, 0.088388f}},
    {Ease::OutElastic, {0.911612f, 1.015625f, 1.005524f}},
    {Ease::InOutElastic, {0.011969f, 0.500000f, 0.988031f}},
    {Ease::InBounce, {0.027344f, 0.234375f, 0.527344f}},
    {Ease::OutBounce, {0.472656f, 0.765625f, 0.972656f}},
    {Ease::InOutBounce, {0.117188f, 0.500000f, 0.882812f}},
};

TEST(EaseTest, EveryCurveMatchesItsKnownValuesAndEndsExactly) {
    // A curve added to Ease without a row in the table stops the test here, before the loop could
    // pass without having sampled it.
    ASSERT_EQ(std::size(kKnown), static_cast<size_t>(Ease::kCount));
    for (const Known& k : kKnown) {
        SCOPED_TRACE(std::string(k.ease.name()));
        // The table is rounded to six decimals, which alone can be off by 5e-7; the tolerance
        // leaves the rest for float arithmetic.
        EXPECT_NEAR(Ease::evaluate(k.ease, 0.25f), k.at[0], 2e-6f);
        EXPECT_NEAR(Ease::evaluate(k.ease, 0.5f), k.at[1], 2e-6f);
        // The last sample goes through the call operator, so both ways of evaluating a curve are
        // held to the same table.
        EXPECT_NEAR(k.ease(0.75f), k.at[2], 2e-6f);
        // Exact ends (a finished tween must sit on its end value), and time outside 0..1 is clamped.
        EXPECT_EQ(Ease::evaluate(k.ease, 0.0f), 0.0f);
        EXPECT_EQ(Ease::evaluate(k.ease, 1.0f), 1.0f);
        EXPECT_EQ(Ease::evaluate(k.ease, -0.5f), 0.0f);
        EXPECT_EQ(Ease::evaluate(k.ease, 1.5f), 1.0f);
    }
}

TEST(EaseTest, NamesRoundTripAndUnknownNamesAreRejected) {
    for (int i = 0; i < Ease::kCount; ++i) {
        // The cast relies on the kinds being numbered from 0 without gaps up to kCount - 1.
        const Ease e(static_cast<Ease::Kind>(i));
        const auto parsed = Ease::parse(e.name());
        // Must be an ASSERT, since the next check dereferences the optional.
        ASSERT_TRUE(parsed.has_value()) << e.name();
        EXPECT_EQ(*parsed, e);
    }
    EXPECT_EQ(Ease::parse("OutBack"), Ease(Ease::OutBack));
    EXPECT_FALSE(Ease::parse("outback").has_value());  // names are exact
    EXPECT_FALSE(Ease::parse("EaseOutBack").has_value());
    EXPECT_FALSE(Ease::parse("").has_value());
}

// A component field of type Ease reads from names (and indices) and writes names.
struct Eased : Component {
    Ease curve = Ease::Linear;
    // The string given here is the key that setField and getField use below, so the two must stay
    // the same.
    static void reflect(TypeBuilder<Eased>& t) { t.field("curve", &Eased::curve); }
};
ENGINE_TYPE(Eased, Component)

TEST(EaseTest, FieldsReadNamesAndIndicesAndWriteNames) {
    Eased e;
    setField(e, "curve", Value("InOutSine"));
    EXPECT_EQ(e.curve, Ease::InOutSine);
    EXPECT_EQ(getField(e, "curve").asString(), "InOutSine");
    setField(e, "curve", Value(static_cast<long long>(Ease::OutBounce)));
    EXPECT_EQ(e.curve, Ease::OutBounce);

    // The field holds OutBounce by now, not its default Linear, so the last check would also
    // notice a rejected value that reset the field.
    EXPECT_THROW(setField(e, "curve", Value("Wobbly")), FieldError);
    // kCount is one past the last valid index: with 31 curves, 30 is accepted and 31 is refused.
    EXPECT_THROW(setField(e, "curve", Value(static_cast<long long>(Ease::kCount))), FieldError);
    // A bool would convert to 1 in plain C++, but it must not pass as an index.
    EXPECT_THROW(setField(e, "curve", Value(true)), FieldError);
    EXPECT_EQ(e.curve, Ease::OutBounce);  // a rejected value changes nothing
}

}  // namespace
