#pragma once

#include "platform/db/connection.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarvix::server {

// The columns of a table that rows are posted to, as a statement reading the table gives them.
struct TableColumns {
    std::string name; // as it goes into statements
    std::vector<db::ColumnInfo> columns;

    // The column of that name, letter case aside; null when the table has none.
    const db::ColumnInfo* column(std::string_view field) const;
    // The same for a name the caller must name right: a name that is no plain name of the
    // database, or a column the table lacks, fails the post.
    const db::ColumnInfo& required(const std::string& field) const;
};

// A name the caller sent that goes into a statement as it is ("表", "字段"): plain, or refused.
const std::string& CheckedName(const std::string& name, const char* what);

} // namespace tarvix::server
