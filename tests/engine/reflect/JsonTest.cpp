#include "engine/reflect/Json.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace engine;

namespace {

TEST(JsonTest, WritesCompactlyInInsertionOrder) {
    Value v = Value::object();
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

TEST(JsonTest, RefusesHostileNesting) {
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
    EXPECT_EQ(v["big"].asInt(), 9007199254740993LL);
    EXPECT_TRUE(v["missing"].isNull());
}

}  // namespace
