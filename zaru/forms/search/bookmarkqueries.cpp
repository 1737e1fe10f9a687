/*
 * Builds SQL text for the rows of Sys_FileBase and decides who may alter them. Nothing is executed
 * here: each function returns a string or an answer from its arguments alone, with no shared
 * state. A bookmark is addressed by name plus extension, so callers pass the two separately and
 * the statements join or compare them.
 */
#include "zaru/forms/search/bookmarkqueries.h"

#include "platform/text/sqlquote.h"
#include "zaru/core/expr/exprtext.h"

#include <algorithm>
#include <string_view>

using tarvix::text::quoted;
using tarvix::text::quotesDoubled;

std::string TBookmarkQueries::VisibilitySQL(const std::string& Ext, const std::string& UserName)
{
    // Semicolons wrap both sides so that only whole names match: for user li, ";li;" is found in
    // ";li;wang;" but not in ";lin;wang;". The name sits inside a literal already opened here,
    // hence quotesDoubled instead of quoted.
    return "select vFileName, vDescription from Sys_FileBase where vExt=" + quoted(Ext)
        + " and (bShare=1 or vOwner=" + quoted(UserName) + " or charindex(';" + quotesDoubled(UserName) + ";',';'"
        + "+ vAllowedUsers)>0 ) order by vFileName ";
}

std::string TBookmarkQueries::ReplaceUserPlaceholders(
    const std::string& SQL, const std::string& UserCode, const std::string& UserDisplayName)
{
    std::string text = SQL;
    auto replaceAll = [&text](std::string_view from, const std::string& to) {
        // The search resumes behind the inserted text, so a value that contains its own
        // placeholder cannot loop forever.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    replaceAll("[%用户代码%]", UserCode);
    replaceAll("[%用户名称%]", UserDisplayName);
    return text;
}

std::string TBookmarkQueries::InsertSQL(const std::string& Name, const std::string& Ext, const std::string& Owner)
{
    return "insert into Sys_FileBase(vFileName, vExt,vOwner) values (" + quoted(Name) + "," + quoted(Ext) + ","
        + quoted(Owner) + ")";
}

std::string TBookmarkQueries::RenameCountSQL(
    const std::string& NewName, const std::string& OldPath, const std::string& Ext)
{
    // The second condition leaves out the bookmark being renamed, so keeping its own name counts
    // as no clash.
    return " SELECT COUNT(*) FROM Sys_FileBase WHERE vFileName + vExt = " + quoted(NewName + Ext)
        + " AND vFileName + vExt <> " + quoted(OldPath + Ext);
}

std::string TBookmarkQueries::RenameSQL(const std::string& NewName, const std::string& OldPath, const std::string& Ext)
{
    return " Update sys_FileBase set vFileName=" + quoted(NewName) + " where vFileName=" + quoted(OldPath)
        + " AND vExt=" + quoted(Ext);
}

std::string TBookmarkQueries::DeleteSQL(const std::string& Path, const std::string& Ext)
{
    return "delete sys_FileBase where vFileName+vExt=" + quoted(Path + Ext);
}

bool TBookmarkQueries::MayChange(const std::string& Owner, const std::string& UserName, const std::string& Group)
{
    // Both names are upper-cased first, so Li may change what LI saved.
    return exprtext::UpperCase(Owner) == exprtext::UpperCase(UserName) || Group.find("A0") != std::string::npos;
}
