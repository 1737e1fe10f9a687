#include "server/core/paging.h"

#include "platform/text/textcompare.h"
#include "server/core/servererror.h"

#include <array>

namespace tarvix::server {

namespace {

bool identStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '@' || c == '#' || c >= 0x80;
}

bool identPart(unsigned char c)
{
    return identStart(c) || (c >= '0' && c <= '9') || c == '$';
}

bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Words that would turn a sort expression into a statement of its own.
bool isStatementWord(std::string_view word)
{
    static constexpr std::array<std::string_view, 20> words{
        "SELECT", "FROM", "WHERE", "UNION", "INTO", "EXEC", "EXECUTE", "INSERT", "UPDATE", "DELETE",
        "DROP", "ALTER", "CREATE", "TRUNCATE", "DECLARE", "ATTACH", "DETACH", "PRAGMA", "GRANT", "SHUTDOWN",
    };
    for (std::string_view w : words)
        if (text::sameText(w, word))
            return true;
    return false;
}

[[noreturn]] void refuseOrderField(std::string_view orderField)
{
    throw ServerError("排序字段无效：" + std::string(orderField));
}

} // namespace

std::string ValidateOrderField(std::string_view orderField)
{
    const std::string_view field = trimmed(orderField);
    if (field.empty())
        refuseOrderField(orderField);
    int depth = 0;
    std::size_t i = 0;
    while (i < field.size()) {
        const unsigned char c = static_cast<unsigned char>(field[i]);
        if (isBlank(c) || c == '.' || c == ',') {
            ++i;
        } else if (c == '(') {
            ++depth;
            ++i;
        } else if (c == ')') {
            if (--depth < 0)
                refuseOrderField(orderField);
            ++i;
        } else if (c == '[') {
            // A bracketed name: letters, digits and blanks only.
            const std::size_t end = field.find(']', i + 1);
            if (end == std::string_view::npos || end == i + 1)
                refuseOrderField(orderField);
            for (std::size_t k = i + 1; k < end; ++k) {
                const unsigned char b = static_cast<unsigned char>(field[k]);
                if (!identPart(b) && b != ' ')
                    refuseOrderField(orderField);
            }
            i = end + 1;
        } else if (c >= '0' && c <= '9') {
            while (i < field.size() && field[i] >= '0' && field[i] <= '9')
                ++i;
            if (i < field.size() && identPart(static_cast<unsigned char>(field[i])))
                refuseOrderField(orderField);
        } else if (identStart(c)) {
            const std::size_t start = i;
            while (i < field.size() && identPart(static_cast<unsigned char>(field[i])))
                ++i;
            if (isStatementWord(field.substr(start, i - start)))
                refuseOrderField(orderField);
        } else {
            refuseOrderField(orderField);
        }
    }
    if (depth != 0)
        refuseOrderField(orderField);
    return std::string(field);
}

std::string ValidateOrderType(std::string_view orderType)
{
    const std::string_view type = trimmed(orderType);
    if (type.empty())
        return {};
    if (text::sameText(type, "ASC"))
        return " ASC";
    if (text::sameText(type, "DESC"))
        return " DESC";
    throw ServerError("排序方式无效：" + std::string(orderType));
}

std::string PageStatement(std::string_view source, std::string_view condition, std::string_view orderField,
                          std::string_view orderType, std::int64_t startId, std::int64_t recordCount)
{
    if (startId < 0 || recordCount < 0)
        throw ServerError("分页范围无效：起始 " + std::to_string(startId) + "，行数 " + std::to_string(recordCount));
    const std::string order = ValidateOrderField(orderField) + ValidateOrderType(orderType);
    std::string sql = "SELECT * FROM (SELECT a.*, row_number() OVER (ORDER BY " + order + ") AS Row_numberID FROM ("
        + std::string(source) + ") a";
    if (!trimmed(condition).empty())
        sql += " WHERE " + std::string(condition);
    sql += ") t WHERE Row_numberID > " + std::to_string(startId) + " AND Row_numberID <= "
        + std::to_string(startId + recordCount) + " ORDER BY Row_numberID";
    return sql;
}

std::string CountStatement(std::string_view source, std::string_view condition)
{
    std::string sql = "SELECT COUNT(*) FROM (" + std::string(source) + ") a";
    if (!trimmed(condition).empty())
        sql += " WHERE " + std::string(condition);
    return sql;
}

} // namespace tarvix::server
