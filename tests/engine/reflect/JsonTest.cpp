/*
 * Exercises the JSON writer and parser through Value: compact output, exact number round trips,
 * and errors that carry the name of the source. No runtime is needed, so these are plain tests
 * without a fixture.
 */
#include "engine/reflect/Json.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace engine;

namespace {

TEST(JsonTest, WritesCompactlyInInsertionOrder) {
    Value v = Value::object();
    // "b" goes in before "a" so that sorted output would fail the comparison.
    v.set("b", Value(1));
    v.set("a", Value("x\"y"));
    Value list = Value::array();
    list.push(Value(true));
    list.push(Value());
    v.set("l", list);
    EXPECT_EQ(json::write(v), R"({"b":1,"a":"x\"y","l":[true,null]})");
}

TEST(JsonTest, SingleFloatsRoundTripInShortestForm) {
    const float samples[] = {0.1f, 1.0f / 3.0f, 123456.789f, -0.0001f, 3.4e38f, 1e-38f, 7.0f};
    for (float f : samples) {
        const std::string text = json::write(Value(f));
        const float back = static_cast<float>(json::parse(text).asDouble());
        // Comparing bytes demands the very same float, not a near one. Written as a double, 0.1f
        // would come out as 0.10000000149011612; the shortest text that still reads back is 0.1.
        EXPECT_EQ(std::memcmp(&f, &back, sizeof f), 0) << text;
    }
    EXPECT_EQ(json::write(Value(0.1f)), "0.1");
}

TEST(JsonTest, RejectsMalformedTextAndInvalidUtf8WithTheSourceName) {
    const char* bad[] = {"{", "{\"a\":}", "[1,2", "\"\xff\"", "{} x", ""};
    for (const char* text : bad) {
        try {
            (void)json::parse(text, "file.json");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const json::ParseError& e) {
            EXPECT_NE(std::string(e.what()).find("file.json"), std::string::npos);
        }
    }
}

TEST(JsonTest, NulBytesTrailingBytesAndNumbersPastADoubleAreErrorsNamingTheSource) {
    const struct {
        std::string text;
        const char* fault;
    } cases[] = {
        {std::string("{\"a\":1}\0{\"b\":2}", 15), "a NUL byte at byte 7"},
        {std::string("{\"a\":\"x\0y\"}", 11), "a NUL byte at byte 7"},
        {"{\"a\":1} {\"b\":2}", "malformed JSON"},
        {"{\"fields\":{\"speed\":1e999}}", "number overflow parsing '1e999'"},
        {"[0,-1e400]", "number overflow parsing '-1e400'"},
    };
    for (const auto& c : cases) {
        try {
            (void)json::parse(c.text, "data/Thing");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const json::ParseError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("data/Thing: ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(json::parse("1e308").asDouble(), 1e308);  // large but finite
}

TEST(JsonTest, RefusesHostileNesting) {
    // Depth has a limit between 200 and 100000, so deep input ends in a ParseError instead of
    // exhausting the stack. Brackets inside a string do not count as nesting.
    EXPECT_THROW((void)json::parse(std::string(100000, '[')), json::ParseError);
    const std::string ok = std::string(200, '[') + std::string(200, ']');
    EXPECT_NO_THROW((void)json::parse(ok));
    EXPECT_NO_THROW(
        (void)json::parse(R"(["[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["])"));
}

TEST(JsonTest, ParsesNumbersByKind) {
    Value v = json::parse(R"({"i":5,"f":2.5,"big":9007199254740993})");
    EXPECT_TRUE(v["i"].isInt());
    EXPECT_FALSE(v["f"].isInt());
    // This is 2^53 + 1, which a double cannot hold, so the integer must not pass through one.
    EXPECT_EQ(v["big"].asInt(), 9007199254740993LL);
    EXPECT_TRUE(v["missing"].isNull());
}

}  // namespace
