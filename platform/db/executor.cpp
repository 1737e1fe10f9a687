/*
 * Runs translated T-SQL on one connection. Queries and executions both end in run(), which first
 * offers the text to prepareQuery() and read(), the way of a single plain SELECT, and otherwise
 * takes the statements in order, handing procedure calls to call() and view changes to
 * recordView(). A throw on the second way leaves any transaction it opened uncommitted, so it
 * rolls back. judgeWrites() decides beforehand whether that transaction is opened for writing, and
 * execute() reads its count from the connection after run() returns.
 */
#include "platform/db/executor.h"
#include "platform/text/textcompare.h"

#include "platform/db/dberror.h"
#include "platform/db/literalparameters.h"

#include <algorithm>
#include <cctype>

namespace tarvix::db {

namespace {

// Every parameter of the statement: a literal taken out of the text by its number, any other by
// its name.
void bindAll(Statement& s, const NamedValues& parameters, const std::vector<Value>& literals = {})
{
    for (int i = 1; i <= s.parameterCount(); ++i) {
        std::string name = s.parameterName(i);
        if (name.empty())
            throw DbError(DbError::Kind::Usage, "positional parameter in: " + s.sql());
        // With three literals, ":_3" gives 3 and binds literals[2]; ":_4" is past the end and is
        // looked up by name like a caller's own parameter.
        if (const std::size_t literal = literalParameterIndex(name); literal > 0 && literal <= literals.size()) {
            s.bind(i, literals[literal - 1]);
            continue;
        }
        name.erase(0, 1);
        auto it = std::find_if(parameters.begin(), parameters.end(),
            [&](const auto& p) { return text::sameText(p.first, name) || text::sameText(p.first, ":" + name); });
        if (it == parameters.end())
            throw DbError(DbError::Kind::Usage, "no value for parameter :" + name);
        s.bind(i, it->second);
    }
}

} // namespace

WriteJudgement judgeWrites(Connection& connection, std::string_view nativeSql)
{
    try {
        return connection.readOnly(nativeSql) ? WriteJudgement::Reads : WriteJudgement::MayWrite;
    } catch (const DbError&) {
        // Any DbError ends here, a busy database included, so this says that no judgement was had,
        // not that the text is wrong.
        return WriteJudgement::Uncompiled;
    }
}

WriteJudgement judgeWrites(Connection& connection, const Translation& translation)
{
    WriteJudgement judged = WriteJudgement::Reads;
    for (const TranslatedStatement& s : translation.statements) {
        const WriteJudgement one = s.isProcedure() ? WriteJudgement::MayWrite : judgeWrites(connection, s.sql);
        if (one == WriteJudgement::MayWrite)
            return one;
        // Remembered rather than returned, since a later statement may still prove to write:
        // Uncompiled then MayWrite gives MayWrite, Uncompiled then Reads gives Uncompiled.
        if (one == WriteJudgement::Uncompiled)
            judged = one;
    }
    return judged;
}

bool mayWrite(Connection& connection, std::string_view nativeSql)
{
    // Uncompiled counts as writing, because a statement that could not be judged may turn out to
    // change data.
    return judgeWrites(connection, nativeSql) != WriteJudgement::Reads;
}

bool mayWrite(Connection& connection, const Translation& translation)
{
    return judgeWrites(connection, translation) != WriteJudgement::Reads;
}

Executor::Executor(Connection& connection, TranslationCache& cache, const ProcedureRegistry* procedures)
    : connection_(connection)
    , cache_(cache)
    , procedures_(procedures)
{ }

std::optional<ResultSet> Executor::query(std::string_view tsql, const NamedValues& parameters)
{
    return run({cache_.translate(tsql), {}}, parameters);
}

std::int64_t Executor::execute(std::string_view tsql, const NamedValues& parameters)
{
    run({cache_.translate(tsql), {}}, parameters);
    return connection_.changes();
}

std::optional<ResultSet> Executor::query(const BoundTranslation& text, const NamedValues& parameters)
{
    return run(text, parameters);
}

std::int64_t Executor::execute(const BoundTranslation& text, const NamedValues& parameters)
{
    run(text, parameters);
    return connection_.changes();
}

std::optional<Executor::PreparedQuery> Executor::prepareQuery(std::string_view tsql, const NamedValues& parameters)
{
    return prepareQuery(BoundTranslation {cache_.translate(tsql), {}}, parameters);
}

std::optional<Executor::PreparedQuery> Executor::prepareQuery(BoundTranslation text, const NamedValues& parameters)
{
    PreparedQuery q;
    q.text = std::move(text);
    const auto& statements = q.text.translation->statements;
    // A view change is turned away too, so that it goes through the loop in run(), which records
    // it in the catalogue.
    if (statements.size() != 1 || statements[0].isProcedure() || !statements[0].returnsRows()
        || statements[0].viewChange != TranslatedStatement::ViewChange::None)
        return std::nullopt;
    // Points into the translation that q.text holds through a pointer, so it stays good when q is
    // moved to the caller, for as long as q.text keeps that translation.
    q.translated = &statements[0];
    q.statement = connection_.prepare(q.translated->sql);
    bindAll(*q.statement, parameters, q.text.literals);
    if (q.statement->columnCount() == 0)
        return std::nullopt;
    return q;
}

ResultSet Executor::read(PreparedQuery& q, const NamedValues& parameters)
{
    ResultProbes probes = sourceColumnProbe(connection_, q.translated->sql);
    // The lambda keeps references to q and parameters, so it is good for this call alone. It
    // prepares a statement of its own, leaving q.statement where it stands.
    if (!q.translated->probeSql.empty())
        probes.firstRow = [&] {
            auto p = connection_.prepare(q.translated->probeSql);
            bindAll(*p, parameters, q.text.literals);
            return p;
        };
    return readResult(*q.statement, probes);
}

std::optional<ResultSet> Executor::run(const BoundTranslation& text, const NamedValues& parameters)
{
    if (auto q = prepareQuery(text, parameters))
        return read(*q, parameters);

    const auto& statements = text.translation->statements;
    if (statements.empty())
        throw DbError(DbError::Kind::Usage, "empty statement");

    // One plain SELECT needs no transaction; anything else runs all-or-nothing. Only a text that
    // may write takes the database's write lock at once: a batch of long reads must not hold
    // every writer up.
    const bool single = statements.size() == 1 && !statements[0].isProcedure() && statements[0].returnsRows();
    // Declared outside the loop, so when a statement throws, its st is destroyed before tx rolls
    // back.
    std::optional<Transaction> tx;
    if (!single)
        tx.emplace(connection_, mayWrite(connection_, *text.translation));

    std::optional<ResultSet> last;
    for (const auto& s : statements) {
        if (s.isProcedure()) {
            // A call without a result keeps the rows of an earlier statement: a SELECT followed by
            // such a call still answers the SELECT's rows.
            if (auto r = call(*s.call))
                last = std::move(r);
            continue;
        }
        auto st = connection_.prepare(s.sql);
        bindAll(*st, parameters, text.literals);
        if (st->columnCount() > 0) {
            ResultProbes probes = sourceColumnProbe(connection_, s.sql);
            if (!s.probeSql.empty())
                probes.firstRow = [&] {
                    auto p = connection_.prepare(s.probeSql);
                    bindAll(*p, parameters, text.literals);
                    return p;
                };
            last = readResult(*st, probes);
        } else {
            while (st->step()) { }
        }
        // Comes after the statement has run, so a view that failed is not recorded, and before the
        // commit, so with tx open a failed record takes the view back too.
        if (s.viewChange != TranslatedStatement::ViewChange::None)
            recordView(s);
    }
    if (tx)
        tx->commit();
    return last;
}

void Executor::recordView(const TranslatedStatement& s)
{
    const ViewCatalogue& catalogue = connection_.settings().viewCatalogue;
    const std::string& sql
        = s.viewChange == TranslatedStatement::ViewChange::Dropped ? catalogue.remove : catalogue.record;
    if (sql.empty())
        return;
    auto st = connection_.prepare(sql);
    bindAll(*st, {{"name", Value(s.viewName)}, {"source", Value(s.viewSource)}});
    while (st->step()) { }
}

std::optional<ResultSet> Executor::call(const ProcedureCall& c)
{
    std::string name = c.name;
    if (c.lookup) {
        // The '?' has no name and bindAll would refuse it, so the department is bound by number.
        auto st = connection_.prepare("SELECT " + c.lookup->column + " FROM sys_nav WHERE vDep = ?");
        st->bind(1, Value(c.lookup->department));
        // A variable assigned from several rows keeps the last one, as in the database's dialect.
        while (st->step())
            name = st->value(0).asText();
        // When no row is found, name is still c.name, which is empty for a lookup, so that case
        // ends here as well.
        if (name.empty()) {
            ResultSet empty;
            ColumnInfo col;
            std::string label = c.lookup->emptyLabel;
            // The label may still carry its double quotes: "Nav" with them has 5 characters, and
            // the 3 from index 1 become the column name.
            if (label.size() >= 2 && label.front() == '"')
                label = label.substr(1, label.size() - 2);
            col.name = label;
            empty.columns.push_back(col);
            empty.rows.push_back({Value()});
            return empty;
        }
    }
    const ProcedureBody body = procedures_ ? procedures_->resolve(name) : ProcedureBody();
    if (!body)
        throw DbError(DbError::Kind::Procedure, "no procedure " + name);
    return body(connection_, c.arguments);
}

} // namespace tarvix::db
