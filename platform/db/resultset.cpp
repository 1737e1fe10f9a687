#include "platform/db/resultset.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tarvix::db {

namespace {

std::string upper(std::string_view s)
{
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return std::toupper(c); });
    return r;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool typeFromValue(const Value &v, FieldType &type)
{
    if (v.isInteger())
        type = FieldType::Integer;
    else if (v.isFloat())
        type = FieldType::Float;
    else if (v.isText())
        type = FieldType::Text;
    else if (v.isBlob())
        type = FieldType::Blob;
    else
        return false;
    return true;
}

} // namespace

int ResultSet::columnIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (equalNoCase(columns[i].name, name))
            return static_cast<int>(i);
    return -1;
}

bool fieldTypeFromDeclared(std::string_view declared, FieldType &type, int &size)
{
    const std::string d = upper(declared);
    size = 0;
    if (auto open = d.find('('); open != std::string::npos)
        size = std::atoi(d.c_str() + open + 1);
    auto has = [&](const char *word) { return d.find(word) != std::string::npos; };
    // Order matters: "DATETIME" holds "INT"-free "TIME", "BIGINT" holds "INT".
    if (has("FLAG") || has("BIT") || has("BOOL"))
        type = FieldType::Boolean;
    else if (has("DATE") || has("TIME"))
        type = FieldType::DateTime;
    else if (has("INT"))
        type = FieldType::Integer;
    else if (has("CHAR") || has("CLOB") || has("TEXT") || has("CITEXT"))
        type = FieldType::Text;
    else if (has("BLOB") || has("IMAGE") || has("BINARY"))
        type = FieldType::Blob;
    else if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL") || has("MONEY"))
        type = FieldType::Float;
    else
        return false;
    if (type != FieldType::Text)
        size = 0;
    return true;
}

bool fieldTypeFromName(std::string_view name, FieldType &type)
{
    auto prefixed = [&](std::string_view p) {
        return name.size() > p.size() && name.substr(0, p.size()) == p && std::isupper(static_cast<unsigned char>(name[p.size()]));
    };
    if (prefixed("img"))
        type = FieldType::Blob;
    else if (prefixed("i"))
        type = FieldType::Integer;
    else if (prefixed("n"))
        type = FieldType::Float;
    else if (prefixed("d"))
        type = FieldType::DateTime;
    else if (prefixed("b"))
        type = FieldType::Boolean;
    else if (prefixed("v"))
        type = FieldType::Text;
    else
        return false;
    return true;
}

ResultSet readResult(Statement &statement, const std::function<std::unique_ptr<Statement>()> &probe)
{
    ResultSet rs;
    const int n = statement.columnCount();
    rs.columns.reserve(n);
    for (int i = 0; i < n; ++i)
        rs.columns.push_back(statement.column(i));
    while (statement.step()) {
        std::vector<Value> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.push_back(statement.value(i));
        rs.rows.push_back(std::move(row));
    }

    std::vector<int> untyped;
    for (int i = 0; i < n; ++i)
        if (!rs.columns[i].typeDeclared)
            untyped.push_back(i);
    if (untyped.empty())
        return rs;

    std::vector<Value> first;
    if (!rs.rows.empty()) {
        first = rs.rows.front();
    } else if (probe) {
        if (auto p = probe(); p && p->step())
            for (int i = 0; i < std::min(n, p->columnCount()); ++i)
                first.push_back(p->value(i));
    }
    for (int i : untyped) {
        ColumnInfo &c = rs.columns[i];
        if (i < static_cast<int>(first.size()) && typeFromValue(first[i], c.type))
            continue;
        if (fieldTypeFromName(c.name, c.type))
            continue;
        c.type = FieldType::Text;
    }
    return rs;
}

} // namespace tarvix::db
