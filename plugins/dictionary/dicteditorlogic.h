#pragma once

// What the dictionary editor decides without widgets: which dictionaries a user may edit, how
// their captions group into a tree, and which buttons a page offers in which mode.

#include <string>
#include <vector>

// The dictionaries of Dic_DictEditor the user sees: shared ones, those naming him among their
// users and those naming one of his roles, by caption.
std::string DictionaryVisibilitySQL(const std::string& UserName, const std::string& Roles);

// One entry of the tree: a caption "group\name" under its group.
struct TDictTreeItem {
    std::string Caption; // as Dic_DictEditor holds it
    std::string Name; // the part after the first "\", at most 200 characters
};
struct TDictTreeGroup {
    std::string Group; // the part before the first "\"; empty for a caption without one
    std::vector<TDictTreeItem> Items;
};
// Captions in their order; a new group starts whenever the group differs from the previous row's.
std::vector<TDictTreeGroup> GroupDictionaries(const std::vector<std::string>& Captions);
// The part of a caption after its first "\" (the whole caption without one).
std::string DictionaryName(const std::string& Caption);

// A page browses its table or edits one record, new or current.
enum class TFrameMode { Browse, Add, Edit };

struct TFrameButtons {
    bool New = false;
    bool Edit = false;
    bool Delete = false;
    bool Copy = false;
    bool Save = false;
    bool Cancel = false;
    bool Grid = false; // the grid follows the user
    bool Pairs = false; // the pairs take input
    friend bool operator==(const TFrameButtons&, const TFrameButtons&) = default;
};
// Browsing offers the record actions (those on the current record only when there is one, delete
// only with a key); editing offers saving (only with a key to save by) and cancelling.
TFrameButtons FrameButtons(TFrameMode Mode, bool HasRecord, bool HasKey);
