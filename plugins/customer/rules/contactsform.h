#pragma once

// The contact card's phone lines, without widgets: one line per phone kind of Dic_PhoneKind, in
// its order, each showing the first stored number of its kind; below them one line for every
// other stored number (a second number of a kind, or one whose kind has left the dictionary), so
// the card shows, and keeps, every number the contact has. A line without a number is blank: not
// saved when new, its row deleted when it had one (the master-detail editor's save, with the
// number as the required column).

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

    // The kinds' lines emptied of keys and numbers; the lines of other numbers gone.
    void Clear();
    // Each kind's line takes the first of Rows with its kind; every other row gets a line of its
    // own after them, in the order of Rows.
    void Read(const std::vector<TLine>& Rows);
    static std::string KindsSQL() { return "SELECT vPhoneKind FROM Dic_PhoneKind "; }
    // The roles of a type: one row, its roles separated by ";".
    static std::string RolesSQL(const std::string& Type);

private:
    std::vector<TLine> FLines;
    std::size_t FKindCount = 0;
};
