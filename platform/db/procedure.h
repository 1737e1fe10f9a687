#pragma once

#include "platform/db/resultset.h"
#include "platform/db/value.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvix::db {

// One argument of EXEC: positional (empty name) or named "@name = literal" (name without '@').
struct ProcedureArgument {
    std::string name;
    Value value;
};

// A procedure call parsed out of T-SQL. Only literals reach the arguments.
struct ProcedureCall {
    std::string name; // empty when the name is looked up at run time
    std::vector<ProcedureArgument> arguments;

    // The navigation batch: the name is read from column `lookupColumn` of sys_nav for the
    // department; no name (NULL or '') answers one NULL row in a column named `emptyLabel`.
    struct NameLookup {
        std::string column;
        std::string department;
        std::string emptyLabel;
    };
    std::optional<NameLookup> lookup;

    // The call written back as T-SQL (the translator's canonical form).
    std::string text() const;
};

class Connection;

// A procedure body runs on the caller's connection, inside the caller's transaction, and answers
// one result set or none.
using ProcedureBody = std::function<std::optional<ResultSet>(Connection&, const std::vector<ProcedureArgument>&)>;

// Procedures by name, looked up without regard to case.
class ProcedureRegistry {
public:
    // Answers procedures whose names are data (not known when the registry is filled): an empty
    // body when it has none of that name.
    using Fallback = std::function<ProcedureBody(std::string_view name)>;

    void add(std::string name, ProcedureBody body);
    const ProcedureBody* find(std::string_view name) const;

    void setFallback(Fallback fallback);
    // A registered procedure, else the fallback's; empty when neither has one.
    ProcedureBody resolve(std::string_view name) const;

private:
    std::map<std::string, ProcedureBody> byKey_; // by lower-case name
    Fallback fallback_;
};

} // namespace tarvix::db
