#pragma once

// The statements and rules of the bookmark tree: which bookmarks a user sees, the user
// placeholders a stored search may hold, renaming, deleting, and who may change a bookmark.
// Every name and user put into the statements is quoted.

#include "zaru/core/zaru_global.h"

#include <string>

class ZARU_EXPORT TBookmarkQueries {
public:
    TBookmarkQueries() = delete;

    // The bookmarks of an extension the user sees: shared ones, his own, and those whose allowed
    // users ("li;wang;") name him whole. Ordered by name, so shared folders arrive together.
    static std::string VisibilitySQL(const std::string& Ext, const std::string& UserName);
    // "[%用户代码%]" becomes the login name, "[%用户名称%]" the display name.
    static std::string ReplaceUserPlaceholders(
        const std::string& SQL, const std::string& UserCode, const std::string& UserDisplayName);
    // The new row of a bookmark: name and extension as given, whatever points the name holds.
    static std::string InsertSQL(const std::string& Name, const std::string& Ext, const std::string& Owner);
    // How many other bookmarks carry the new name.
    static std::string RenameCountSQL(const std::string& NewName, const std::string& OldPath, const std::string& Ext);
    static std::string RenameSQL(const std::string& NewName, const std::string& OldPath, const std::string& Ext);
    static std::string DeleteSQL(const std::string& Path, const std::string& Ext);
    // The owner, or anyone with the administrators' role, may change or delete a bookmark.
    static bool MayChange(const std::string& Owner, const std::string& UserName, const std::string& Group);
    // Which items of the tree's menu show: mask 5 on a bookmark, 4 elsewhere, against each
    // item's tag.
    static int PopupMask(bool OnBookmark) { return OnBookmark ? 5 : 4; }
    static bool ItemShown(int Tag, int Mask) { return (Tag & Mask) != 0; }
};
