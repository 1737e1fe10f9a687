#pragma once

#include "platform/db/connection.h"
#include "platform/db/procedure.h"
#include "platform/db/resultset.h"
#include "platform/db/translationcache.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvix::db {

using NamedValues = std::vector<std::pair<std::string, Value>>; // ":x" parameters by name

// What the database says of a text before it runs, statement by statement, as the connection's
// backend judges them: MayWrite when a statement that compiles may change data (a procedure call
// may too); else Uncompiled when a statement does not compile now (it may name a table an earlier
// statement of the text makes, or fail when it runs); else Reads.
enum class WriteJudgement { Reads, MayWrite, Uncompiled };
WriteJudgement judgeWrites(Connection& connection, const Translation& translation);
WriteJudgement judgeWrites(Connection& connection, std::string_view nativeSql);
// Whether running the text may change the database: anything but Reads.
bool mayWrite(Connection& connection, const Translation& translation);
bool mayWrite(Connection& connection, std::string_view nativeSql);

// Runs the system's T-SQL texts on a connection: translates (through the cache), runs every
// statement of a batch in one transaction (all or nothing), dispatches procedure calls and keeps
// the view catalogue of the connection's settings in step with the views made and dropped.
class Executor {
public:
    Executor(Connection& connection, TranslationCache& cache, const ProcedureRegistry* procedures = nullptr);

    // The last result set the text produced; none when no statement returns rows.
    std::optional<ResultSet> query(std::string_view tsql, const NamedValues& parameters = {});
    // Rows changed by the last statement.
    std::int64_t execute(std::string_view tsql, const NamedValues& parameters = {});
    // The same for a text already translated (TranslationCache::translateBound), its literals
    // bound beside the parameters.
    std::optional<ResultSet> query(const BoundTranslation& text, const NamedValues& parameters = {});
    std::int64_t execute(const BoundTranslation& text, const NamedValues& parameters = {});

    // A text that is one plain query, prepared with its parameters bound and ready to step;
    // nothing for any other text (a batch, a procedure call, a statement without rows).
    struct PreparedQuery {
        BoundTranslation text;
        const TranslatedStatement* translated = nullptr; // within text.translation
        std::unique_ptr<Statement> statement;
    };
    std::optional<PreparedQuery> prepareQuery(std::string_view tsql, const NamedValues& parameters = {});
    std::optional<PreparedQuery> prepareQuery(BoundTranslation text, const NamedValues& parameters = {});
    // Its rows, typed as query() types them.
    ResultSet read(PreparedQuery& query, const NamedValues& parameters = {});

private:
    std::optional<ResultSet> run(const BoundTranslation& text, const NamedValues& parameters);
    std::optional<ResultSet> call(const ProcedureCall& call);
    void recordView(const TranslatedStatement& statement);

    Connection& connection_;
    TranslationCache& cache_;
    const ProcedureRegistry* procedures_;
};

} // namespace tarvix::db
