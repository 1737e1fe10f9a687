#pragma once

// The paged lookup dialog's logic: the query it pages (the caller's SQL, or that SQL filtered by
// one column), the count statement, twenty rows a page ordered by the key field, and the width
// of each column from the server text Col.ini.

#include "zaru/core/zaru_global.h"
#include "zaru/forms/common/pagingstate.h"

#include <string>

namespace tarvix::text {
class IniFile;
}

class ZARU_EXPORT TLookupPager {
public:
    static constexpr std::int32_t kPageSize = 20;

    TLookupPager(std::string BaseSQL, std::string KeyField)
        : FBaseSQL(std::move(BaseSQL))
        , FKeyField(std::move(KeyField))
        , FPaging(kPageSize)
    { }

    const std::string& BaseSQL() const { return FBaseSQL; }
    const std::string& KeyField() const { return FKeyField; }
    const std::string& Query() const { return FQuery; }
    TPagingState& Paging() { return FPaging; }
    const TPagingState& Paging() const { return FPaging; }

    // The query for a filter: the base SQL when the value is blank, else its rows whose column is
    // like the trimmed value (quoted). Page 1 follows.
    void SetFilter(const std::string& FieldName, const std::string& Value);
    std::string CountSQL() const;

    // Column widths: a default that shares the grid among the columns (a lone column gets the
    // whole width less 70), overridden per field by Col.ini [Search]; 0 hides the column.
    static int DefaultWidth(int ClientWidth, int ColumnCount);
    static int ColumnWidth(tarvix::text::IniFile* ColIni, const std::string& FieldName, int Default);

private:
    std::string FBaseSQL;
    std::string FKeyField;
    std::string FQuery = FBaseSQL;
    TPagingState FPaging;
};
