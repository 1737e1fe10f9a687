#pragma once

// The approval route of one document and where its signing stands. The route is the document's
// vSignUsers text, one line per step: the step's name "=" its user or users (names each followed
// by ";", or between commas). The sign history (WF_SignRecord rows, in order) tells which line
// signs next:
// - none yet, or a resubmission ("重新提交") last: the first line;
// - a rejection last: nobody, until the document is resubmitted;
// - otherwise each agreement since the last resubmission moves past the first line, from where
//   the route stands, that has the step's name and names the signer among its users; past the
//   last line, or with no such line, the route is complete.
// A user signs a line only when the line names him whole ("li" does not sign for "ali"), and
// every user of the next line is told.

#include "zaru/core/zaru_global.h"

#include <string>
#include <vector>

class ZARU_EXPORT TSignRoute {
public:
    struct TLine {
        std::string Step;
        std::string UsersText; // as the route line holds it
        std::vector<std::string> Users;
    };
    struct TRecord {
        std::string Name; // the step, or "重新提交"
        std::string Signer;
        bool Pass = false;
    };
    // Who is told what after a step.
    struct TMessage {
        std::vector<std::string> Receivers;
        std::string Text;
    };

    static constexpr const char* kResubmit = "重新提交";

    explicit TSignRoute(const std::string& SignUsers);

    const std::vector<TLine>& Lines() const { return FLines; }
    // The line to sign next, or -1 when nobody can sign.
    int NextLine(const std::vector<TRecord>& History) const;
    bool MaySign(int Line, const std::string& User) const;
    // The message of a new route, or of a resubmission: the first line's users, its step.
    TMessage FirstStep() const;
    // After Line was signed: an agreement tells the next line's users its step (nobody after the
    // last line); a rejection tells the creator "不同意".
    TMessage AfterSign(int Line, bool Pass, const std::string& Creator) const;

private:
    std::vector<TLine> FLines;
};
