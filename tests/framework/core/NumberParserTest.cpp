/*
 * Checks how numbers are shortened to text and which suffix each power of a thousand receives.
 */
#include "framework/core/NumberParser.h"

#include <gtest/gtest.h>

#include <cmath>

using Telvo::NumberParser;

TEST(NumberParserTest, AbbreviatesToThreeDigitsAndTheThousandsSuffix) {
    // From 1000 up, three digits are kept with a comma as separator, so 12345 gives 12,3K.
    // Rounding can move up a suffix, as 999999 becomes 1,00M. The 32 suffixes cover 96 powers of
    // ten, so 1e96 is the first error, while negatives are printed unshortened.
    const struct {
        double num;
        const char* text;
    } cases[] = {
        {0, "0"},         {0.5, "0.5"},       {12.25, "12.25"},   {999, "999"},       {1000, "1,00K"},
        {12345, "12,3K"}, {100000, "100K"},   {123456, "123K"},   {1234567, "1,23M"}, {999999, "1,00M"},
        {1e9, "1,00B"},   {4.56e15, "4,56Q"}, {1e18, "1,00AA"},   {2.5e94, "25,0ZZ"}, {1e95, "100ZZ"},
        {1e96, "ERR"},    {1e200, "ERR"},     {-12345, "-12345"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberParser::parseNumber(c.num), c.text) << c.num;
}

TEST(NumberParserTest, SuffixTableHasThirtyTwoEntriesFromNothingToZZ) {
    ASSERT_EQ(NumberParser::suffixes.size(), 32u);
    EXPECT_EQ(NumberParser::suffixes[0], "");
    EXPECT_EQ(NumberParser::suffixes[5], "Q");
    EXPECT_EQ(NumberParser::suffixes[6], "AA");
    EXPECT_EQ(NumberParser::suffixes[7], "BB");
    EXPECT_EQ(NumberParser::suffixes[31], "ZZ");
    // Index 6 maps to A and index 31 to Z, each letter doubled.
    for (std::size_t i = 6; i < 32; ++i)
        EXPECT_EQ(NumberParser::suffixes[i], std::string(2, static_cast<char>('A' + (i - 6)))) << i;
}
