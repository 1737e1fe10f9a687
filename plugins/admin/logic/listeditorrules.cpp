/*
 * Computes the texts the list editors need from plain strings and numbers. A format from
 * ReceiptDateFormats goes through ReceiptDateText to become the date part, while SampleLength and
 * SampleForLength convert between a sample and its length. MergePublisher works separately on the
 * comma-enclosed name list. The two option lists are built on first use and then shared by
 * reference.
 */
#include "plugins/admin/logic/listeditorrules.h"

#include "platform/text/trim.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Pads with zeros up to width but never cuts: 7 at width 2 gives "07", and 12 at width 1 gives
// "12".
std::string digits(int value, int width)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

std::string upperAscii(std::string text)
{
    // Bytes from 0x80 up are left alone so that multi-byte characters in names are not altered.
    // Taking the byte as unsigned also keeps negative values out of std::toupper.
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return c < 0x80 ? static_cast<char>(std::toupper(c)) : static_cast<char>(c); });
    return text;
}

} // namespace

const std::vector<std::string>& TListEditorRules::ReceiptDateFormats()
{
    static const std::vector<std::string> formats {
        "YYYYMMDD", "YYMMDD", "YYYYMM", "YYMM", "YY-MM-DD", "YYYY-MM", "YY-MM"};
    return formats;
}

const std::vector<std::string>& TListEditorRules::ReceiptSamples()
{
    static const std::vector<std::string> samples {"001", "01"};
    return samples;
}

std::string TListEditorRules::ReceiptDateText(const std::string& Format, int Year, int Month, int Day)
{
    std::string text;
    // Handles one run of equal letters at a time, ignoring case. For 5 March 2024, "YY-MM-DD"
    // splits into YY, -, MM, - and DD and gives "24-03-05". A run is at least 1 long, so the loop
    // moves forward.
    for (std::size_t at = 0; at < Format.size();) {
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(Format[at])));
        std::size_t run = 1;
        while (at + run < Format.size()
            && std::toupper(static_cast<unsigned char>(Format[at + run])) == static_cast<unsigned char>(letter))
            ++run;
        if (letter == 'Y')
            text += run <= 2 ? digits(Year % 100, 2) : digits(Year, 4);
        else if (letter == 'M')
            text += digits(Month, run >= 2 ? 2 : 1);
        else if (letter == 'D')
            text += digits(Day, run >= 2 ? 2 : 1);
        else
            text += Format.substr(at, run);
        at += run;
    }
    return text;
}

int TListEditorRules::SampleLength(const std::string& Sample)
{
    return static_cast<int>(Sample.size());
}

std::string TListEditorRules::SampleForLength(int Length)
{
    // Length 3 gives "001" and 2 gives "01".
    for (const std::string& sample : ReceiptSamples())
        if (SampleLength(sample) == Length)
            return sample;
    return {};
}

std::string TListEditorRules::MergePublisher(const std::string& Publishers, const std::string& Name)
{
    std::string text(tarvix::text::trimmed(Publishers));
    if (text.empty())
        return "," + Name + ",";
    // A hand-typed list may lack its enclosing commas; every name must still stand between two.
    if (text.front() != ',')
        text.insert(text.begin(), ',');
    if (text.back() != ',')
        text += ',';
    // Searching with both commas keeps "li" from being found inside ",lily,".
    if (upperAscii(text).find(upperAscii("," + Name + ",")) != std::string::npos)
        return text;
    // The text already ends in a comma here, so ",an," plus "li" becomes ",an,li,".
    return text + Name + ",";
}
