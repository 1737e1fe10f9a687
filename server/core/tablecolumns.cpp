/*
 * Finds a table's columns by the name a caller sent, and turns a malformed or unknown name into a
 * ServerError.
 */
#include "server/core/tablecolumns.h"

#include "platform/remote/value.h"
#include "platform/text/sqlquote.h"
#include "server/core/servererror.h"

namespace tarvix::server {

const std::string& CheckedName(const std::string& name, const char* what)
{
    if (!text::isPlainName(name))
        throw ServerError(std::string(what) + "名不合法：" + name);
    return name;
}

const db::ColumnInfo* TableColumns::column(std::string_view field) const
{
    for (const auto& c : columns)
        if (remote::equalsNoCase(c.name, field))
            return &c;
    return nullptr;
}

const db::ColumnInfo& TableColumns::required(const std::string& field) const
{
    // The name is checked first, so the message below quotes only a name that has already passed
    // isPlainName.
    const db::ColumnInfo* c = column(CheckedName(field, "字段"));
    if (!c)
        throw ServerError("表 " + name + " 没有字段 " + field);
    return *c;
}

} // namespace tarvix::server
