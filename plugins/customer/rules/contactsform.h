#pragma once

// The contact card's phone lines, without widgets: one line per phone kind of Dic_PhoneKind, in
// its order, never more or fewer. A line shows the first stored number of its kind; a line
// without a number is blank: not saved when new, its row deleted when it had one (the
// master-detail editor's save, with the number as the required column).

#include <cstdint>
#include <string>
#include <vector>

class TPhoneLines {
public:
    struct TLine {
        std::string Kind;
        std::int32_t Key = 0; // iNo of the stored row; 0 for none
        std::string Number;
    };

    explicit TPhoneLines(const std::vector<std::string>& Kinds);

    std::vector<TLine>& Lines() { return FLines; }
    const std::vector<TLine>& Lines() const { return FLines; }

    // Keys and numbers emptied; the kinds stay.
    void Clear();
    // Each line takes the first of Rows with its kind.
    void Read(const std::vector<TLine>& Rows);
    static std::string KindsSQL() { return "SELECT vPhoneKind FROM Dic_PhoneKind "; }
    // The roles of a type: one row, its roles separated by ";".
    static std::string RolesSQL(const std::string& Type);

private:
    std::vector<TLine> FLines;
};
