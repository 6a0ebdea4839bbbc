// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale>

#include <QLocale>

#include "support/Env.h"
#include "support/TempDir.h"
#include "util/Amount.h"
#include "util/Date.h"
#include "util/Dialogs.h"
#include "util/Errors.h"
#include "util/Escape.h"
#include "util/Text.h"

using namespace korva;

TEST(TextRules, CutsPadsAndTrims)
{
    EXPECT_EQ(LeftChars("abcdef", 3), "abc");
    EXPECT_EQ(LeftChars("ab", 3), "ab");
    EXPECT_EQ(RightChars("abcdef", 2), "ef");
    EXPECT_EQ(RepeatChar('0', 0), "");
    EXPECT_EQ(RepeatChar('0', -1), "");
    EXPECT_EQ(ZeroPad(2, "1"), "01");
    EXPECT_EQ(ZeroPad(2, "12"), "12");
    EXPECT_EQ(ZeroPad(2, "123"), "23");
    EXPECT_EQ(ZeroPad(2, ""), "00");
    EXPECT_EQ(ZeroPad(2, " 1"), " 1");
    EXPECT_EQ(Trimmed(std::string("\t \x01 a b\xE9 \r\n\0", 12)), "a b\xE9");
    EXPECT_EQ(Trimmed("  \t "), "");
    EXPECT_EQ(LeftTrimmed("abc  def", 4), "abc");
    EXPECT_EQ(UpperAZ("ab\xE9z{"), "AB\xE9Z{");
    EXPECT_TRUE(EqualsNoCase("Name1", "NAME1"));
    EXPECT_TRUE(EqualsNoCase("", ""));
    // Only a to z fold: not Windows-1252 letters, not the other bytes 32 apart.
    const std::pair<const char*, const char*> different[] = {{"\xE9", "\xC9"}, {"@", "`"}, {"[", "{"}, {"A", "AB"}};
    for (const auto& [a, b] : different)
        EXPECT_FALSE(EqualsNoCase(a, b)) << a << " " << b;
}

TEST(TextRules, TelephoneBackslashAndPeriod)
{
    EXPECT_EQ(Telephone(" (202) 555-0100 "), "(202) 5550100");
    EXPECT_EQ(Telephone("- 555-0100"), " 5550100");
    EXPECT_EQ(AddBackslash(""), "\\");
    EXPECT_EQ(AddBackslash("C:\\out"), "C:\\out\\");
    EXPECT_EQ(AddBackslash("C:\\out\\"), "C:\\out\\");
    EXPECT_EQ(AddPeriod(""), ".");
    EXPECT_EQ(AddPeriod("done."), "done.");
    EXPECT_EQ(AddPeriod("done"), "done.");
}

// One client per line: no control byte survives, a backslash is doubled so that "\t" in a name is
// not taken for a tab, and Windows-1252 bytes stay as they are.
TEST(Escapes, ControlBytesAndBackslashes)
{
    struct Case {
        std::string text;
        std::string escaped;
    };
    const Case cases[] = {
        {"ACME INC", "ACME INC"},
        {"A\tB\\", "A\\tB\\\\"},
        {"1\t2\r\n3", "1\\t2\\r\\n3"},
        {"\t\r\n", "\\t\\r\\n"},
        {std::string("\0\x01\x1f\x7f", 4), "\\x00\\x01\\x1F\\x7F"},
        {"CAF\xC9 \x80\xFF", "CAF\xC9 \x80\xFF"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeControlBytes(c.text), c.escaped) << c.escaped;
        EXPECT_EQ(Echoed(c.text), c.escaped) << c.escaped;
    }
    EXPECT_EQ(Echoed(std::string(200, 'x')), std::string(200, 'x'));
    EXPECT_EQ(Echoed(std::string(5000, 'x')), std::string(200, 'x') + "...");
    // Cut first, then escaped: an escape is never cut in two.
    EXPECT_EQ(Echoed(std::string(199, 'x') + "\x1b\x1b"), std::string(199, 'x') + "\\x1B...");
}

TEST(Amounts, ReadingACurrencyRoundsHalfToEven)
{
    EXPECT_EQ(AmountFromCurrency(0.125)->tenThousandths, 1250);
    // 1/32 and 3/32 are exact in binary: 312.5 and 937.5 ten-thousandths go to the even neighbour.
    EXPECT_EQ(AmountFromCurrency(0.03125)->tenThousandths, 312);
    EXPECT_EQ(AmountFromCurrency(0.09375)->tenThousandths, 938);
    EXPECT_EQ(AmountFromCurrency(-0.03125)->tenThousandths, -312);
    EXPECT_EQ(AmountFromCurrency(-5.5)->tenThousandths, -55000);
    EXPECT_FALSE(AmountFromCurrency(1e300));
    EXPECT_FALSE(AmountFromCurrency(std::numeric_limits<double>::quiet_NaN()));
}

TEST(Amounts, FormatPremium)
{
    struct Case {
        const char* code;
        double amount;
        const char* expected;
    };
    const Case cases[] = {
        {"1B", 0, "0.00"},
        {"1B", 0.001, "0.00"},
        {"1K", 1234567.891, "1,234,567.89"},
        {"1C", 0.125, "0.12"},
        {"1D", 0.135, "0.14"},
        {"1E", -5.5, "-5.50"},
        {"1J", -0.004, "0.00"},
        {"1B", 1234.5, "1,234.50"},
        {"1B", 999.995, "1,000.00"},
        {"1A", 12.5, ""},
        {"1b", 12.5, ""},
        {" 1B", 12.5, ""},
        {"", 12.5, ""},
        {"1B ", 12.5, ""},
        // Integer parts of two, five and eight digits: the first group is two digits long.
        {"1C", 56, "56.00"},
        {"1D", 12345.67, "12,345.67"},
        {"1J", 12345678.9, "12,345,678.90"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPremium(c.code, *AmountFromCurrency(c.amount)), c.expected) << c.code << " " << c.amount;
    EXPECT_EQ(FormatPremium("1B", Amount{INT64_MIN}), "-922,337,203,685,477.58");
}

// Every length of the integer part, against grouping done the plain way: a comma before each
// group of three digits counted from the point.
TEST(Amounts, FormatPremiumGroupsEveryLength)
{
    std::string digits;
    for (int length = 1; length <= 18; ++length) {
        digits.push_back(static_cast<char>('1' + length % 9));
        std::string grouped = digits;
        for (int at = length - 3; at > 0; at -= 3)
            grouped.insert(static_cast<std::size_t>(at), ",");
        const std::int64_t whole = std::stoll(digits);
        if (whole > INT64_MAX / 10000)
            break;
        EXPECT_EQ(FormatPremium("1E", Amount{whole * 10000 + 4700}), grouped + ".47") << length;
        EXPECT_EQ(FormatPremium("1E", Amount{-whole * 10000 - 4700}), "-" + grouped + ".47") << length;
    }
}

namespace {

// Switches the C, C++ and Qt number formatting to German (decimal comma, thousands point) for
// one test. Where the system has no German locale, one is compiled into a temporary folder.
class GermanNumbers {
public:
    GermanNumbers()
    {
        if (select())
            return;
        const std::string command =
            "localedef -i de_DE -f ISO-8859-1 --no-archive " + m_folder.file("de_DE") + " >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            test::SetEnv("LOCPATH", m_folder.path().string());
            select();
        }
    }
    ~GermanNumbers()
    {
        std::setlocale(LC_ALL, "C");
        std::locale::global(std::locale::classic());
        QLocale::setDefault(QLocale::c());
    }
    bool active() const { return m_active; }

private:
    bool select()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_DE.ISO-8859-1", "German_Germany.1252"}) {
            if (std::setlocale(LC_ALL, name)) {
                try {
                    std::locale::global(std::locale(name));
                } catch (const std::runtime_error&) {
                    // MinGW's C++ library knows only the "C" locale; the C library's is switched.
                }
                QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
                m_active = true;
                return true;
            }
        }
        return false;
    }
    test::TempDir m_folder;
    bool m_active = false;
};

} // namespace

// The file is read by the District's systems: the separators never follow the user's locale.
TEST(Amounts, FormatPremiumIgnoresTheLocale)
{
    GermanNumbers german;
    if (!german.active())
        GTEST_SKIP() << "no German locale here (the locales package provides its sources)";
    char localised[32];
    std::snprintf(localised, sizeof localised, "%.2f", 1234.5);
    ASSERT_STREQ(localised, "1234,50"); // the locale really is in force
    ASSERT_EQ(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));

    EXPECT_EQ(FormatPremium("1K", *AmountFromCurrency(1234567.891)), "1,234,567.89");
    EXPECT_EQ(FormatPremium("1B", *AmountFromCurrency(-5.5)), "-5.50");
    EXPECT_EQ(FormatPremium("1B", *AmountFromCurrency(0.001)), "0.00");
}

TEST(Dates, StoredDatesAndTheDateRule)
{
    EXPECT_EQ(DateText(Date{}), "1899-12-30");
    EXPECT_EQ(DateText(*ParseStoredDate("2019-03-05")), "2019-03-05");
    EXPECT_EQ(DateText(*ParseStoredDate("2019-03-05 13:45:00")), "2019-03-05");
    EXPECT_EQ(DateText(*ParseStoredDate("2000-02-29T00:00")), "2000-02-29");
    for (const char* bad : {"", "2019-3-5", "2019-02-29", "1900-02-29", "2019-13-01", "0000-01-01", "2019-01-01x",
                            "abcd-ef-gh", "20190305"})
        EXPECT_FALSE(ParseStoredDate(bad)) << bad;
}

namespace {
struct RecordingDialogs : Dialogs {
    std::vector<std::string> log;
    void beep(BeepKind k) override { log.push_back(k == BeepKind::Error ? "beep:error" : "beep"); }
    int messageBox(const std::string& text, const std::string& title, unsigned style) override
    {
        log.push_back("box:" + title + ":" + text + ":" + std::to_string(style));
        return IdOk;
    }
    bool confirm(const std::string& text) override
    {
        log.push_back("confirm:" + text);
        return false;
    }
    void error(const std::string& text) override { log.push_back("error:" + text); }
};
} // namespace

TEST(DialogRules, StyleTableAndErrorAbort)
{
    EXPECT_EQ(MessageBoxStyle(1, 0, 2), 0x50040u);
    EXPECT_EQ(MessageBoxStyle(4, 2, 4), 0x50124u);
    EXPECT_EQ(MessageBoxStyle(0, 4, 0), 0x50312u);

    struct Case {
        const char* text;
        const char* shown;
    };
    for (const Case& c : {Case{"Client 7 not found", "Client 7 not found."}, Case{"Stop!", "Stop!"},
                          Case{"Done.", "Done."}, Case{"", "."}}) {
        RecordingDialogs d;
        EXPECT_THROW(ErrorAbort(d, c.text), SilentAbort);
        ASSERT_EQ(d.log.size(), 2u);
        EXPECT_EQ(d.log[0], "beep:error");
        EXPECT_EQ(d.log[1], std::string("error:") + c.shown);
    }
    RecordingDialogs d;
    EXPECT_FALSE(ConfirmProceed(d, "Transmittal will be written to \r\n\r\nX\\"));
    EXPECT_EQ(d.log.back(), "confirm:Transmittal will be written to \r\n\r\nX\\\r\n\r\nOkay to proceed?");
}
