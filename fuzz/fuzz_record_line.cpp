// SPDX-License-Identifier: MIT
// The value pipeline from field values to file bytes: the text rules and the record line, on any
// bytes. The one-pass record line must equal the three steps it stands for, and every finished
// line must keep its values apart and hold no line break, quote, blank run or lower-case letter.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "transmittal/RecordLine.h"
#include "util/Amount.h"
#include "util/Date.h"
#include "util/Text.h"

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool isBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

void checkLine(const korva::Fields& fields)
{
    korva::Fields replaced = fields;
    korva::ReplacePipes(replaced);
    const std::string line = korva::RecordLine(fields);
    require(line == korva::FinishLine(korva::DelimitedText(replaced)));

    std::size_t pipes = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        pipes += c == '|';
        require(c != '\r' && c != '\n' && c != '"' && !(c >= 'a' && c <= 'z'));
        require(!(c == ' ' && i > 0 && line[i - 1] == ' '));
    }
    require(pipes == (fields.empty() ? 1 : fields.size()));
    require(!line.empty() && line.back() == '|');
}

void checkTextRules(FuzzedDataProvider& in)
{
    const std::string text = in.ConsumeRandomLengthString(300);
    const int n = in.ConsumeIntegralInRange(-5, 400);
    const std::size_t kept = n < 0 ? 0 : static_cast<std::size_t>(n);

    const std::string left = korva::LeftChars(text, n);
    require(text.compare(0, left.size(), left) == 0 && left.size() <= std::max(kept, text.size()));
    const std::string right = korva::RightChars(text, n);
    require(text.size() >= right.size() && text.compare(text.size() - right.size(), right.size(), right) == 0);
    if (n > 0)
        require(korva::ZeroPad(n, text).size() == kept);

    const std::string trimmed = korva::Trimmed(text);
    require(trimmed.empty() || (!isBlankOrControl(trimmed.front()) && !isBlankOrControl(trimmed.back())));
    require(korva::LeftTrimmed(text, n) == korva::Trimmed(korva::LeftChars(text, n)));
    require(korva::Telephone(text).find('-') == std::string::npos);

    // A parsed date prints back as the first ten characters it was read from.
    if (const auto date = korva::ParseStoredDate(text))
        require(korva::DateText(*date) == text.substr(0, 10));
}

void checkAmounts(FuzzedDataProvider& in)
{
    const std::string code = in.ConsumeBool() ? "1E" : in.ConsumeRandomLengthString(4);
    const korva::Amount amount{in.ConsumeIntegral<std::int64_t>()};
    const std::string premium = korva::FormatPremium(code, amount);
    require(premium.find_first_not_of("-0123456789,.") == std::string::npos);
    const auto fromDouble = korva::AmountFromCurrency(in.ConsumeFloatingPoint<double>());
    if (fromDouble)
        korva::FormatPremium("1E", *fromDouble);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    checkTextRules(in);
    checkAmounts(in);
    korva::Fields fields;
    while (in.remaining_bytes() > 0 && fields.size() < 200)
        fields.push_back(in.ConsumeRandomLengthString(2000));
    checkLine(fields);
    return 0;
}
