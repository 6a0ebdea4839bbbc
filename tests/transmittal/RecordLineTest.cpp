// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "transmittal/RecordLine.h"

using namespace korva;

namespace {

// The three finishing steps one after the other, on a copy: what RecordLine must match.
std::string stepByStep(Fields fields)
{
    ReplacePipes(fields);
    return FinishLine(DelimitedText(fields));
}

struct LineCase {
    const char* name;
    Fields fields;
    std::string line;
};

const LineCase kLineCases[] = {
    {"worked example",
     {"T", "2019", "Acme | Sons  Inc", "", " ", "The \"Best\" Co", "0"},
     "T|2019|ACME SONS INC|| |THE BEST CO|0|"},
    {"pipe inside a value becomes a blank", {"I", "a|b", "|"}, "I|A B| |"},
    {"blank runs shrink to one, never across a pipe", {"  ", "   x   ", " "}, " | X | |"},
    {"quotes removed, the blanks they leave collapse", {"a \" b", "\"\"", "\"q\""}, "A B||Q|"},
    {"leading and trailing blank of a stored value survive", {" Main St "}, " MAIN ST |"},
    {"tabs stay", {"a\tb", "\t"}, "A\tB|\t|"},
    {"CR and LF become one blank like a pipe", {"Suite 4\r\nFloor 2", "a\rb", "c\n"}, "SUITE 4 FLOOR 2|A B|C |"},
    {"bytes above 127 and other controls unchanged",
     {"caf\xE9 \xF1o\x80\xFF", "\x01\x1F"},
     "CAF\xE9 \xF1O\x80\xFF|\x01\x1F|"},
    {"only a to z are upper-cased", {"az{`@[AZ09"}, "AZ{`@[AZ09|"},
    {"a NUL byte passes through", {std::string("a\0b", 3)}, std::string("A\0B|", 4)},
    {"one empty value", {""}, "|"},
    {"no values", {}, "|"},
    {"empty values give neighbouring pipes", {"T", "", "", "1"}, "T|||1|"},
};

} // namespace

TEST(RecordLine, FinishedLines)
{
    for (const LineCase& c : kLineCases) {
        EXPECT_EQ(RecordLine(c.fields), c.line) << c.name;
        EXPECT_EQ(stepByStep(c.fields), c.line) << c.name << " (step by step)";
    }
}

TEST(RecordLine, DelimitedTextQuotesAsTheListDoes)
{
    EXPECT_EQ(DelimitedText({"T", "2019", "Acme   Sons  Inc", "", " ", "The \"Best\" Co", "0"}),
              "T|2019|\"Acme   Sons  Inc\"||\" \"|\"The \"\"Best\"\" Co\"|0");
    EXPECT_EQ(DelimitedText({""}), "\"\"");
    EXPECT_EQ(DelimitedText({}), "");
    EXPECT_EQ(DelimitedText({"", ""}), "|");
    EXPECT_EQ(DelimitedText({"a\tb", "\xE9"}), "\"a\tb\"|\xE9");
}

TEST(RecordLine, ReplacePipesKeepsLengthAndTabs)
{
    Fields fields{"a|b|", "\r\n", "x\ty", ""};
    ReplacePipes(fields);
    EXPECT_EQ(fields, (Fields{"a b ", "  ", "x\ty", ""}));
}

// The one-pass line must give the same bytes as the three steps for any values: a sweep over
// values drawn from the bytes that each rule treats specially.
TEST(RecordLine, OnePassMatchesTheStepsOverRandomValues)
{
    const std::string alphabet = std::string("aZz |\"\r\n\t\x01\x7F\x80\xE9\xFF", 14) + std::string(1, '\0');
    std::mt19937 random(20190305);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> count(0, 6);
    for (int round = 0; round < 5000; ++round) {
        Fields fields(static_cast<std::size_t>(count(random)));
        for (std::string& value : fields) {
            for (int n = count(random); n > 0; --n)
                value.push_back(alphabet[pick(random)]);
        }
        ASSERT_EQ(RecordLine(fields), stepByStep(fields)) << "round " << round;
    }
}
