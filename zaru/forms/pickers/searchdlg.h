#pragma once

// The pickers every form uses, as class operations: each makes its dialog, shows it modally,
// frees it and returns the choice as text. Roles come back as two-character codes run together,
// users as names each followed by ";", a month as "yyyy-mm"; the lookup variants page through
// any SQL text and return the chosen rows.

#include "zaru/core/interfaces/platformtypes.h"
#include "zaru/core/zaru_global.h"

#include <cstdint>
#include <string>

class IConnection;

class ZARU_EXPORT TUtils_SearchDlg {
public:
    TUtils_SearchDlg() = delete;

    // True on OK. Without MultiSelect only the first checked role (in tree order) comes back.
    static bool GetGroups(bool MultiSelect, const std::string& Checked, std::string& Groups);
    // True on OK. Without MultiSelect only the first checked user comes back, without ";".
    static bool GetUsers(bool MultiSelect, const std::string& Checked, std::string& Users);
    static bool GetMonth(std::string& Month);

    // The lookup dialog over SQL, paged by KeyField. Every variant adds nothing and answers 0 when
    // the query has no rows or the dialog is not confirmed. The chosen rows are the marked ones,
    // or the current row when none is marked.
    // The current row, one line "field=value" per field, appended to List; answers List's count.
    static std::int32_t CommShowDlg(
        IConnection* Connection, const std::string& SQL, const std::string& KeyField, TStringList& List);
    // Per chosen row "key=value" appended; answers List's count.
    static std::int32_t CommShowDlg(IConnection* Connection, const std::string& SQL, const std::string& KeyField,
        const std::string& ValueField, TStringList& List);
    // As the previous with the ignore button: DialogResult receives 1 (OK), 2 (cancel) or 5
    // (ignore); the lines are added for OK and for ignore.
    static std::int32_t CommShowDlg(IConnection* Connection, const std::string& SQL, const std::string& KeyField,
        const std::string& ValueField, std::int32_t& DialogResult, TStringList& List);
    // The keys of the chosen rows joined by ","; answers their number.
    static std::int32_t CommShowDlg(
        IConnection* Connection, const std::string& SQL, const std::string& KeyField, std::string& Keys);
    // With the detail grid of the current row: per chosen row "key=value"; non-zero after OK.
    static std::int32_t ShowDetailDlg(IConnection* Connection, const std::string& SQL, const std::string& KeyField,
        const std::string& DetailSQL, const std::string& DetailLinkField, const std::string& ValueField,
        TStringList& List);
    // The sales channels, filtered by FilterAndCode when it is not blank; after OK the chosen
    // channel's name and its code (which replaces the filter). 1 after OK, else 0.
    static std::int32_t ShowChannelDialog(
        IConnection* Connection, std::string& ChannelName, std::string& FilterAndCode);
    // The position (from 1) of "," + Item + "," in "," + List + ",", letter case as it stands;
    // 0 when absent.
    static std::int32_t ItemInStr(const std::string& Item, const std::string& List);
};
