#pragma once

// Small rules of the administration list editors: the date part a new receipt-number rule starts
// from, the running-number sample of a rule's length, and the notice publishers as names each
// enclosed in commas.

#include <string>
#include <vector>

class TListEditorRules {
public:
    // The date formats a receipt-number rule may use.
    static const std::vector<std::string>& ReceiptDateFormats();
    // The running-number samples offered: "001" and "01".
    static const std::vector<std::string>& ReceiptSamples();
    // The format with its runs of Y, M and D replaced by the year (two digits for "YY", four
    // otherwise), month and day digits; other characters stay.
    static std::string ReceiptDateText(const std::string& Format, int Year, int Month, int Day);
    // The length a sample stands for, and the sample of a length ("" when none has it).
    static int SampleLength(const std::string& Sample);
    static std::string SampleForLength(int Length);
    // Name added to the publishers: ",name," when there are none, unchanged when ",name," is
    // already there (letter case aside), else appended with its comma.
    static std::string MergePublisher(const std::string& Publishers, const std::string& Name);
};
