#pragma once

// The link parameters of the dictionary list window and the record input dialog, with their
// defaults, and the check of the table and field names a link hands over: they go into SQL text
// as they stand, so only plain names pass.

#include <optional>
#include <string>

// app://MiniDictEditor?DictName=…&Caption=…&Width=…&Height=…
struct TMiniEditorParams {
    std::string DictName;
    std::string Caption = "字典维护";
    std::optional<int> Width;
    std::optional<int> Height;
};
TMiniEditorParams ReadMiniEditorParams(const std::string& Params);

// app://MiniDictEditorInput?TableName=…&KeyField=…&SearchField=…&SearchValue=…&Action=Insert&CanDel=Reject
struct TDictInputParams {
    std::string TableName;
    std::string KeyField;
    std::string SearchField;
    std::string SearchValue;
    std::string Caption;
    std::optional<int> Width;
    std::optional<int> Height;
    bool Insert = false; // Action "Insert": a new record
    bool CanDelete = true; // CanDel "Reject": no deleting
};
TDictInputParams ReadDictInputParams(const std::string& Params);
// The record the dialog opens on: the rows of the search field's value, or no row at all when the
// link names no search field.
std::string DictInputQuery(const TDictInputParams& Params);

// A table name a link may carry: letters, digits and "_" (not starting with a digit), or such a
// name in brackets, optionally after "dbo.". Field names the same, without the owner.
bool IsLinkTableName(const std::string& Name);
bool IsLinkFieldName(const std::string& Name);
// "" when every name the link carries is acceptable, else the message naming the first that is not.
std::string CheckTableName(const std::string& TableName);
std::string CheckInputNames(const TDictInputParams& Params);
