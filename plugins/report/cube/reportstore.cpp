/*
 * Keeps report definitions as rows of Sys_FileBase and builds the SQL that lists, adds, renames
 * and deletes them. Callers pass names without the extension, and Key appends it for each lookup.
 * The connection may be null at construction, since each operation that needs it goes through
 * RequiredConnection and throws there. Save and Rename check a name before they write, so a
 * refused name leaves the table as it was.
 */
#include "plugins/report/cube/reportstore.h"
#include "plugins/report/cube/reportconnection.h"

#include "platform/dataset/clientdataset.h"
#include "platform/text/sqlquote.h"
#include "platform/text/streamstrings.h"
#include "platform/text/textcompare.h"
#include "platform/text/trim.h"
#include "plugins/report/cube/datacube.h"
#include "zaru/core/interfaces/databaseinterface.h"

#include <string>

using tarvix::text::quoted;
using tarvix::text::quotesDoubled;

ReportStore::ReportStore(IConnection* Connection)
    : FConnection(Connection)
{ }

std::string ReportStore::ListSQL(const std::string& UserName)
{
    // The user name is wrapped in commas so that only a whole entry matches: ",sales," is not
    // found in ",salesx,". It sits inside a literal that is already open, so its quotes are only
    // doubled there, while the owner comparison needs a complete literal.
    return " Select vFileName, vDescription from Sys_FileBase where vExt='.rpt'  and ( vOwner=" + quoted(UserName)
        + " or bShare=1 or charindex('," + quotesDoubled(UserName) + ",',vAllowedUsers)>0 )" + " order by vFileName ";
}

std::vector<TReportRow> ReportStore::List(const std::string& UserName) const
{
    const auto rows = RequiredConnection(FConnection).OpenQuery(ListSQL(UserName));
    std::vector<TReportRow> list;
    for (rows->first(); !rows->eof(); rows->next())
        list.push_back({rows->fieldByName("vFileName").asString(), rows->fieldByName("vDescription").asString()});
    return list;
}

bool ReportStore::Exists(const std::string& Name) const
{
    return RequiredConnection(FConnection).FileBaseExists(Key(Name));
}

void ReportStore::CheckName(const std::string& Name)
{
    // Blanks alone count as empty here, but the name itself is not trimmed; Save trims a new name
    // before it calls this.
    if (tarvix::text::trimmed(Name).empty())
        throw EReportNameError("报表名称不能为空");
    // Names travel in app links ("&" and "/" would cut them) and in key lists ("," separates keys).
    if (Name.find_first_of("/&,") != std::string::npos)
        throw EReportNameError("报表名称不能包含“/”、“&”或“,”");
    // The tree skips blanks and points at the start of each part, and names no empty part, so such
    // a report could never be found again from it.
    for (std::size_t i = 0; i <= Name.size(); ++i) {
        if (i > 0 && Name[i - 1] != '\\')
            continue;
        if (i == Name.size() || Name[i] == '\\')
            throw EReportNameError("报表名称的各级名称不能为空");
        if (Name[i] == ' ' || Name[i] == '.')
            throw EReportNameError("报表名称的各级名称不能以空格或“.”开头");
    }
}

void ReportStore::Save(const TDataCube& Cube, const std::string& Name, bool IsNew, const std::string& UserName,
    const std::string& RelationText)
{
    IConnection& connection = RequiredConnection(FConnection);
    // An edit writes the report it opened, under its stored name as it is.
    const std::string name = IsNew ? std::string(tarvix::text::trimmed(Name)) : Name;
    if (IsNew)
        CheckName(name);
    const std::string key = Key(name);
    // The duplicate check and the insert stay outside the try block: if they failed inside it, the
    // cleanup would delete the report that already holds the name.
    if (IsNew) {
        if (connection.FileBaseExists(key))
            throw EReportNameError("报表名称重复，请重新输入");
        connection.ExecSQL("insert into Sys_FileBase(vFileName, vExt,vOwner) values (" + quoted(name) + ","
            + quoted(kExt) + "," + quoted(UserName) + ")");
    }
    try {
        TStream stream;
        Cube.SaveToStream(stream);
        connection.SaveStreamComm("Sys_Filebase", "imgFileData", "vFileName + vExt= " + quoted(key), stream);
        // The rights are read first and written back with only the description replaced, so an
        // edit keeps the sharing flag and the allowed users.
        std::string owner, allowed, description;
        bool share = false;
        connection.GetDataRight("Sys_FileBase", "vFileName+vExt", key, owner, share, allowed, description);
        description = RelationText;
        connection.SetDataRight("Sys_FileBase", "vFileName+vExt", key, share, allowed, description);
    } catch (...) {
        // A new report either exists whole or not at all.
        if (IsNew) {
            // A failing cleanup is swallowed so that the caller gets the error that stopped the
            // save.
            try {
                Delete(name);
            } catch (const std::exception&) { }
        }
        throw;
    }
}

std::string ReportStore::Open(TDataCube& Cube, const std::string& Name)
{
    std::string owner;
    TStream stream;
    RequiredConnection(FConnection).LoadFromFileBase(owner, Key(Name), stream);
    // Tested before the cube is touched, so a missing or empty report leaves the cube as it was.
    if (stream.size() == 0)
        throw std::runtime_error("报表“" + Name + "”不存在或没有内容");
    stream.seek(0);
    Cube.LoadFromStream(stream);
    return owner;
}

void ReportStore::Rename(const std::string& OldName, const std::string& NewName)
{
    CheckName(NewName);
    // A new name that differs only in letter case skips the duplicate check, because the lookup
    // could find the very row being renamed.
    if (NewName == OldName)
        return;
    // Two rows of one name would both go on the next deletion.
    if (!tarvix::text::sameText(NewName, OldName) && Exists(NewName))
        throw EReportNameError("报表名称重复，请重新输入");
    RequiredConnection(FConnection)
        .ExecSQL(
            "update sys_FileBase  set vFileName=" + quoted(NewName) + " where vFileName+vExt=" + quoted(Key(OldName)));
}

void ReportStore::Delete(const std::string& Name)
{
    RequiredConnection(FConnection).ExecSQL("delete sys_FileBase where vFileName+vExt=" + quoted(Key(Name)));
}

std::string ReportStore::Owner(const std::string& Name) const
{
    std::string owner, allowed, description;
    bool share = false;
    RequiredConnection(FConnection).GetDataRight("Sys_FileBase", "vFileName+vExt", Key(Name), owner, share, allowed, description);
    return owner;
}

std::string ReportStore::WithoutExt(std::string Name)
{
    // Only one extension is cut: "A.rpt.RPT" becomes "A.rpt".
    const std::size_t length = std::char_traits<char>::length(kExt);
    if (Name.size() >= length && tarvix::text::sameText(Name.substr(Name.size() - length), kExt))
        Name.resize(Name.size() - length);
    return Name;
}
