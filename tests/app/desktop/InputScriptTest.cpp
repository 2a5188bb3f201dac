/*
 * Feeds short scripts as text to the input script parser and checks both sides of its contract:
 * the typed events a good script yields, and the exact error text a bad line raises.
 */
#include "app/desktop/InputScript.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using desktop::InputScript;

namespace {

TEST(InputScript, ReadsEventsInOrderAndSkipsCommentsAndBlankLines) {
    const InputScript s = InputScript::parse(
        "# orbit\n"
        "10 move 270 480\n"
        "\n"
        "10 press right 270.5 480\n"
        "  14 release middle 330 480\r\n"
        "20 wheel -1\n"
        "21 wheel 1 2\n",
        "test");
    // Fatal on a mismatch, since the checks below index up to e[4] and would read past the end of
    // a shorter list.
    ASSERT_EQ(s.events().size(), 5u);
    using K = InputScript::Kind;
    const auto& e = s.events();
    EXPECT_EQ(e[0].kind, K::Move);
    EXPECT_EQ(e[1].kind, K::Press);
    EXPECT_EQ(e[1].button, 1);
    EXPECT_FLOAT_EQ(e[1].x, 270.5f);
    EXPECT_EQ(e[2].kind, K::Release);
    // This line is indented and ends in \r\n, so it also shows that neither disturbs the parsing.
    EXPECT_EQ(e[2].button, 2);
    EXPECT_EQ(e[2].frame, 14);
    EXPECT_EQ(e[3].kind, K::Wheel);
    // A lone number is the vertical amount and x stays 0; in "wheel 1 2" the second number, 2,
    // lands in x.
    EXPECT_FLOAT_EQ(e[3].y, -1);
    EXPECT_FLOAT_EQ(e[3].x, 0);
    EXPECT_FLOAT_EQ(e[4].x, 2);
}

TEST(InputScript, BadLinesAreNamedWithTheirNumber) {
    struct Case {
        const char* line;
        const char* message;
    };
    for (const Case& c : {
             Case{"move 1 2", "line 2: expected a frame number first"},
             Case{"-3 move 1 2", "line 2: the frame must not be negative"},
             Case{"4", "line 2: expected move, press, release, wheel or key after the frame"},
             Case{"4 key tab", "line 2: expected escape, space, return or f12"},
             Case{"4 jump 1 2", "line 2: unknown event 'jump'"},
             Case{"4 press back 1 2", "line 2: expected left, right or middle"},
             Case{"4 move 1", "line 2: expected the position X Y"},
             Case{"4 wheel", "line 2: expected the notches"},
             Case{"4 move 1 2 3", "line 2: unexpected '3' at the end"},
         }) {
        SCOPED_TRACE(c.line);
        try {
            (void)InputScript::parse(std::string("1 move 0 0\n") + c.line + "\n", "drag.txt");
            // Ends the whole test, so the cases after an accepted bad line don't run.
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("input script drag.txt, ") + c.message + " (in \"" + c.line + "\")");
        }
    }
    EXPECT_THROW((void)InputScript::load("/nonexistent/drag.txt"), std::runtime_error);
}

}  // namespace
