/*
 * Runs the database interface on SQLite: opening and configuring a connection, preparing and
 * stepping statements, nesting transactions, and copying the database to a file. Compiled
 * statements are kept by text in kept_, most recently used first; prepare lends one to a
 * SqliteStatement, whose destructor hands it back through giveBack. The schema version read by
 * each prepare decides whether a kept statement and its column descriptions still hold. A
 * connection serves one thread at a time, which ThreadGuard enforces by throwing. Statements refer
 * back to their connection and must be destroyed before it.
 */
#include "platform/db/sqliteconnection.h"

#include "platform/db/dberror.h"
#include "platform/db/resultset.h"
#include "platform/db/tsqlfunctions.h"
#include "platform/text/textcompare.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace tarvix::db {

namespace {

// Holds the guard for one block. When enter throws, the constructor does not finish, so leave is
// not called for a claim that was never made.
class GuardScope {
public:
    explicit GuardScope(ThreadGuard& g)
        : g_(g)
    {
        g_.enter();
    }
    ~GuardScope() { g_.leave(); }

private:
    ThreadGuard& g_;
};

// Copies the value out of SQLite, so the result outlives the next step. Lengths come from
// sqlite3_value_bytes, which keeps zero bytes inside texts and blobs.
Value fromSqlite(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Value(static_cast<std::int64_t>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return Value(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return Value(std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB: {
        auto* p = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
        return Value(Blob(p, p + sqlite3_value_bytes(v)));
    }
    default:
        return Value();
    }
}

// Lives on the heap for as long as SQLite knows the function; registerFunction hands SQLite the
// deleter.
struct FunctionData {
    SqliteConnection* connection;
    ScalarBody body;
};

// Bridge from SQLite to a C++ body. Exceptions must not pass through SQLite's C frames, so a
// thrown message becomes the SQL error of the running statement and comes out of step() as a
// DbError. The body receives the connection and may use it while the outer statement is still
// stepping; the guard counts such nested entries.
void callFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* data = static_cast<FunctionData*>(sqlite3_user_data(ctx));
    std::vector<Value> args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i)
        args.push_back(fromSqlite(argv[i]));
    try {
        Value r = data->body(*data->connection, args);
        if (r.isNull())
            sqlite3_result_null(ctx);
        else if (r.isInteger())
            sqlite3_result_int64(ctx, r.asInteger());
        else if (r.isFloat())
            sqlite3_result_double(ctx, r.asFloat());
        else if (r.isText()) {
            const std::string s = r.asText();
            // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because s and
            // r are gone when this function returns.
            sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        } else {
            const Blob& b = r.asBlob();
            sqlite3_result_blob(ctx, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        }
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// SQLite passes lengths and no terminating zero, hence the views built from both. Indexes using
// this collation are stored in its order, so a change to the order would leave existing ones
// sorted wrongly until they are rebuilt.
int compareInTextOrder(void*, int lengthA, const void* a, int lengthB, const void* b)
{
    const std::string_view x(static_cast<const char*>(a), static_cast<std::size_t>(lengthA));
    const std::string_view y(static_cast<const char*>(b), static_cast<std::size_t>(lengthB));
    try {
        return text::compareGbkText(x, y);
    } catch (...) {
        // Out of memory while converting: still a consistent order, never an exception into SQLite.
        return text::compareText(x, y);
    }
}

// One run of a compiled statement. A non-null keptSql_ marks the handle as lent by the connection;
// both pointers then refer to an entry of kept_, which is neither moved in memory nor evicted
// while it is lent.
class SqliteStatement final : public Statement {
public:
    // kept: the connection keeps the statement for the next prepare of its text (sql lives there);
    // otherwise it is finalized with this object.
    SqliteStatement(SqliteConnection& c, sqlite3_stmt* s, const std::string* keptSql, std::string sql)
        : c_(c)
        , s_(s)
        , keptSql_(keptSql)
        , ownSql_(std::move(sql))
    { }
    ~SqliteStatement() override
    {
        if (keptSql_)
            c_.giveBack(s_);
        else
            sqlite3_finalize(s_);
    }

    // Indexes start at 1, as in SQLite. A statement that has been stepped needs reset() before it
    // takes new values; SQLite refuses the bind otherwise, and that is raised here.
    void bind(int index, const Value& v) override
    {
        GuardScope g(c_.guard());
        int rc;
        if (v.isNull())
            rc = sqlite3_bind_null(s_, index);
        else if (v.isInteger())
            rc = sqlite3_bind_int64(s_, index, v.asInteger());
        else if (v.isFloat())
            rc = sqlite3_bind_double(s_, index, v.asFloat());
        else if (v.isText()) {
            const std::string t = v.asText();
            // Copied by SQLite, since t ends with this branch and the caller's value may go before
            // the step.
            rc = sqlite3_bind_text(s_, index, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        } else
            rc = sqlite3_bind_blob(s_, index, v.asBlob().data(), static_cast<int>(v.asBlob().size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            c_.raise(rc, sql());
    }

    void bind(std::string_view name, const Value& v) override
    {
        std::string n(name);
        // A bare name gets the colon form, so "id" looks for ":id"; names that already carry ":",
        // "@" or "$" are taken as they are.
        if (n.empty() || (n[0] != ':' && n[0] != '@' && n[0] != '$'))
            n = ":" + n;
        int index = sqlite3_bind_parameter_index(s_, n.c_str());
        // SQLite numbers parameters from 1, so 0 means that the name does not occur in the
        // statement.
        if (index == 0)
            throw DbError(DbError::Kind::Usage, "no parameter " + n + " in: " + sql());
        bind(index, v);
    }

    int parameterCount() const override { return sqlite3_bind_parameter_count(s_); }
    std::string parameterName(int index) const override
    {
        const char* n = sqlite3_bind_parameter_name(s_, index);
        // A parameter written as a plain "?" has no name and gives an empty string.
        return n ? n : "";
    }

    bool step() override
    {
        GuardScope g(c_.guard());
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // Resetting ends the failed run, so it no longer holds its read or write state open.
        // SQLite keeps the error for the connection, and raise can still read the message.
        sqlite3_reset(s_);
        c_.raise(rc, sql());
    }

    void reset() override
    {
        // Parameter values survive a reset, so a statement can be run again with only some of them
        // rebound. giveBack is the one that clears them.
        GuardScope g(c_.guard());
        sqlite3_reset(s_);
    }

    bool readOnly() const override { return sqlite3_stmt_readonly(s_) != 0; }
    int columnCount() const override { return sqlite3_column_count(s_); }
    // The first call describes all columns and later ones read the stored list. An index out of
    // range throws std::out_of_range.
    ColumnInfo column(int index) const override { return c_.describe(s_, own_).at(static_cast<std::size_t>(index)); }
    Value value(int index) const override { return fromSqlite(sqlite3_column_value(s_, index)); }
    const std::string& sql() const override { return keptSql_ ? *keptSql_ : ownSql_; }
    // Unlike value(), this copies nothing: text and blob views point into SQLite's memory and end
    // with the next step, reset or destruction of the statement.
    CellView cell(int index) const override
    {
        sqlite3_value* v = sqlite3_column_value(s_, index);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return CellView::integer(sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return CellView::real(sqlite3_value_double(v));
        case SQLITE_TEXT: {
            const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
            return CellView::text({text, static_cast<std::size_t>(sqlite3_value_bytes(v))});
        }
        case SQLITE_BLOB: {
            const int size = sqlite3_value_bytes(v);
            return CellView::blob({static_cast<const char*>(sqlite3_value_blob(v)), static_cast<std::size_t>(size)});
        }
        default:
            return {};
        }
    }

private:
    SqliteConnection& c_;
    sqlite3_stmt* s_;
    const std::string* keptSql_;
    std::string ownSql_;
    mutable std::vector<ColumnInfo> own_; // the descriptions of a statement that is not kept
};

// Before the first connection of the process: SQLite's memory statistics cost a process-wide
// lock on every allocation, which serializes all connections.
void configureLibrary()
{
    // sqlite3_config works only before the library is initialized, which the first open does.
    // call_once also makes other threads opening their first connection wait until the setting is
    // made.
    static std::once_flag once;
    std::call_once(once, [] {
        // Refused (SQLITE_MISUSE) when something opened a database before: harmless, only slower.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    });
}

} // namespace

// Claims the connection for the calling thread or throws at once; it never waits. Nested calls
// from the owner only raise the depth, as when a prepared SQL function uses the connection during
// a step. depth_ is touched by the owner alone.
void ThreadGuard::enter()
{
    const auto me = std::this_thread::get_id();
    if (owner_.load() == me) {
        ++depth_;
        return;
    }
    std::thread::id none;
    if (!owner_.compare_exchange_strong(none, me))
        throw DbError(DbError::Kind::Usage, "database connection is in use by another thread");
    depth_ = 1;
}

void ThreadGuard::leave()
{
    // Only the outermost leave frees the connection: after two enters the first leave takes the
    // depth from 2 to 1 and the thread still owns it.
    if (--depth_ == 0)
        owner_.store(std::thread::id {});
}

SqliteConnection::SqliteConnection(const ConnectionSettings& settings)
    : settings_(settings)
{
    configureLibrary();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    if (settings.createIfMissing)
        flags |= SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(settings.path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually returns a handle even for a failed open, so that the message can be read;
        // it must be closed all the same. The handle is null when there was no memory for it.
        std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(DbError::Kind::Database, "cannot open database " + settings.path + ": " + msg);
    }
    // Codes now carry detail above the low byte, which is why the error paths mask with 0xff
    // before comparing.
    sqlite3_extended_result_codes(db_, 1);
    // Without these two settings SQLite may take a double-quoted name it does not know for a
    // string literal, and a misspelled column would pass unnoticed.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(db_, settings.busyTimeoutMs);
    if (int rc
        = sqlite3_create_collation_v2(db_, kSqliteTextCollation, SQLITE_UTF8, nullptr, compareInTextOrder, nullptr);
        rc != SQLITE_OK) {
        std::string msg = sqlite3_errmsg(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(DbError::Kind::Database, "cannot install the text order: " + msg);
    }
    try {
        execute("PRAGMA journal_mode=WAL");
        // Synced at checkpoints: every commit reaches the log before the call answers, so a killed
        // process loses nothing; only a power cut may take the last commits back.
        execute("PRAGMA synchronous=NORMAL");
        // SQLite holds this setting per connection, so it has to be given on each open.
        execute("PRAGMA foreign_keys=ON");
        for (const auto& f : tsqlBuiltinFunctions())
            registerFunction(f);
        // Registered after the built-in ones, so a function with the same name and argument count
        // replaces the built-in.
        for (const auto& f : settings.functions)
            registerFunction(f);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the handle is closed here.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteConnection::~SqliteConnection()
{
    // Finalizes kept statements whether lent or not, so a Statement still alive would be left with
    // a dead handle. The statements go first, then any open transaction is rolled back, then the
    // database is closed.
    for (Kept& k : kept_)
        sqlite3_finalize(k.statement);
    for (sqlite3_stmt* s : {schemaQuery_, beginRead_, beginWrite_, commit_})
        sqlite3_finalize(s);
    if (db_) {
        // Errors are ignored, as a destructor must not throw. sqlite3_exec is used directly
        // because execute() would.
        if (depth_ > 0)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
    }
}

// Must be called before another SQLite call on this connection, since the message belongs to the
// latest error. The mask reduces an extended code to its family: SQLITE_BUSY_SNAPSHOT is 517, and
// 517 & 0xff is 5, SQLITE_BUSY.
void SqliteConnection::raise(int rc, const std::string& statement) const
{
    const int primary = rc & 0xff;
    if (primary == SQLITE_INTERRUPT && stoppedBy_)
        throw DbError(DbError::Kind::Stopped, stoppedBy_, statement);
    const bool busy = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    std::string msg = sqlite3_errmsg(db_);
    // SQLite has no message of its own for some failures; the general text for the code is used
    // then.
    if (msg == "not an error" || msg.empty())
        msg = sqlite3_errstr(rc);
    throw DbError(busy ? DbError::Kind::Busy : DbError::Kind::Database, msg, statement);
}

// Steps of the virtual machine between two questions to the interrupt: a few microseconds.
constexpr int kStepsPerCheck = 10'000;

// A non-zero answer makes SQLite end the running statement with SQLITE_INTERRUPT, which raise then
// reports as Stopped. The reason is kept as a pointer, not copied, so its text has to stay valid
// until the error is raised.
int SqliteConnection::progress(void* self)
{
    auto* c = static_cast<SqliteConnection*>(self);
    if (const char* why = c->interrupt_ ? c->interrupt_() : nullptr) {
        c->stoppedBy_ = why;
        return 1;
    }
    return 0;
}

// An empty check removes the handler. Setting either also forgets an earlier stop, so that a later
// interrupt is not reported with an old reason.
void SqliteConnection::setInterrupt(Interrupt check)
{
    interrupt_ = std::move(check);
    stoppedBy_ = nullptr;
    sqlite3_progress_handler(db_, interrupt_ ? kStepsPerCheck : 0, interrupt_ ? progress : nullptr, this);
}

// Reads the counter that SQLite raises with each schema change; prepare compares it with the
// version a kept statement was compiled under. -1 stands for a version that could not be read.
int SqliteConnection::schemaVersion()
{
    // Kept apart from the other statements: it is what tells whether they are still valid.
    if (!schemaQuery_
        && sqlite3_prepare_v3(db_, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT, &schemaQuery_, nullptr)
            != SQLITE_OK)
        return -1;
    const int version = sqlite3_step(schemaQuery_) == SQLITE_ROW ? sqlite3_column_int(schemaQuery_, 0) : -1;
    // An unreset query would keep its read transaction open.
    sqlite3_reset(schemaQuery_);
    // Changed by another connection: SQLite reads the schema again only when a statement that
    // checks it runs, and a statement compiled before that would be described by the old one.
    if (version != schema_ && schema_ != -1)
        sqlite3_exec(db_, "SELECT 1 FROM sqlite_schema LIMIT 0", nullptr, nullptr, nullptr);
    schema_ = version;
    return version;
}

// The caller owns the returned handle. The text is passed with its length, so it need not end in a
// zero byte.
sqlite3_stmt* SqliteConnection::compile(std::string_view sql)
{
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, &tail);
    if (rc != SQLITE_OK)
        raise(rc, std::string(sql));
    // SQLite reports success without a handle for a text that is blank or holds only comments.
    if (!s)
        throw DbError(DbError::Kind::Usage, "empty statement");
    const std::string_view rest(tail, sql.data() + sql.size() - tail);
    // "SELECT 1;" leaves nothing behind the statement, while "SELECT 1; SELECT 2" leaves a second
    // one that SQLite would silently ignore. A comment after the semicolon is refused too.
    if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
        sqlite3_finalize(s);
        throw DbError(DbError::Kind::Usage, "prepare takes one statement: " + std::string(sql));
    }
    return s;
}

// Three outcomes: a free kept statement is lent again, a new short text is compiled and kept, and
// a text that is long or already lent gets a statement of its own that dies with its object.
std::unique_ptr<Statement> SqliteConnection::prepare(std::string_view sql)
{
    GuardScope g(guard_);
    const int schema = schemaVersion();
    const auto found = keptByText_.find(sql);
    if (found != keptByText_.end() && !found->second->lent) {
        // splice relinks the list node without copying it, so the iterators in both maps and the
        // address of its sql stay valid.
        kept_.splice(kept_.begin(), kept_, found->second);
        Kept& k = kept_.front();
        // Compiled under another schema: its columns may be others now ("*" over an altered table).
        if (k.schema != schema) {
            // Compiled before anything is given up: if the text no longer compiles, the exception
            // leaves the old entry whole and not lent.
            sqlite3_stmt* fresh = compile(k.sql);
            keptByHandle_.erase(k.statement);
            sqlite3_finalize(k.statement);
            k.statement = fresh;
            k.schema = schema;
            // Makes describe() build the descriptions again from the new statement.
            k.columns.clear();
            keptByHandle_.emplace(fresh, kept_.begin());
        }
        k.lent = true;
        return std::make_unique<SqliteStatement>(*this, k.statement, &k.sql, std::string());
    }
    sqlite3_stmt* s = compile(sql);
    // The same text already lent (a statement run inside another of the same text) is not kept,
    // nor a long one: what the connection keeps stays small whatever texts it is sent.
    if (found != keptByText_.end() || sql.size() > kKeptTextSize)
        return std::make_unique<SqliteStatement>(*this, s, nullptr, std::string(sql));
    kept_.push_front(Kept {std::string(sql), s, true, schema, {}});
    keptByText_.emplace(kept_.front().sql, kept_.begin());
    keptByHandle_.emplace(s, kept_.begin());
    // Evicts from the least recently used end and stops before the front, which is the entry just
    // added. Lent entries are passed over, so the list can exceed kKeptStatements while many
    // statements are in use at once.
    for (auto it = std::prev(kept_.end()); kept_.size() > kKeptStatements && it != kept_.begin();) {
        auto victim = it--;
        if (victim->lent)
            continue;
        // Both map entries go before the list node, because the node holds the keys needed to find
        // them.
        keptByText_.erase(victim->sql);
        keptByHandle_.erase(victim->statement);
        sqlite3_finalize(victim->statement);
        kept_.erase(victim);
    }
    return std::make_unique<SqliteStatement>(*this, s, &kept_.front().sql, std::string());
}

bool SqliteConnection::readOnly(std::string_view sql)
{
    {
        GuardScope g(guard_);
        // Each look at the schema is a read transaction of its own; the server asks this before
        // every statement it runs, and the run's prepare looks anyway.
        if (const auto found = keptByText_.find(sql); found != keptByText_.end())
            return sqlite3_stmt_readonly(found->second->statement) != 0;
    }
    // The temporary statement is handed back at the end of this line, so a text short enough to be
    // kept is ready for the prepare that runs it.
    return prepare(sql)->readOnly();
}

// Leaves the statement as if new: the reset ends its run and any read it holds open, and clearing
// the bindings keeps one user's values from reaching the next, who would find NULL for a parameter
// left unbound.
void SqliteConnection::giveBack(sqlite3_stmt* statement)
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (const auto it = keptByHandle_.find(statement); it != keptByHandle_.end())
        it->second->lent = false;
}

// Descriptions of a kept statement live in its entry and are shared by all its later uses until
// the schema changes; those of any other statement go into the caller's own list. The result is a
// reference into one of the two.
const std::vector<ColumnInfo>& SqliteConnection::describe(sqlite3_stmt* statement, std::vector<ColumnInfo>& own)
{
    const auto it = keptByHandle_.find(statement);
    if (it == keptByHandle_.end()) {
        if (own.empty())
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                own.push_back(describeColumn(statement, i));
        return own;
    }
    Kept& k = *it->second;
    if (k.columns.empty())
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            k.columns.push_back(describeColumn(statement, i));
    return k.columns;
}

ColumnInfo SqliteConnection::describeColumn(sqlite3_stmt* s, int index)
{
    ColumnInfo info;
    if (const char* n = sqlite3_column_name(s, index))
        info.name = n;
    // Expressions have no declared type, and a declared type that fieldTypeFromDeclared does not
    // know also leaves the column undeclared. Those are the columns readResult types.
    if (const char* d = sqlite3_column_decltype(s, index)) {
        info.declaredType = d;
        info.typeDeclared = fieldTypeFromDeclared(info.declaredType, info.type, info.size);
    }
    const char* table = sqlite3_column_table_name(s, index);
    const char* origin = sqlite3_column_origin_name(s, index);
    const char* dbName = sqlite3_column_database_name(s, index);
    // Both are null for an expression. For a column read through an alias or a view, SQLite names
    // the real table and column behind it.
    if (table && origin) {
        info.table = table;
        int notNull = 0, primaryKey = 0, autoInc = 0;
        if (sqlite3_table_column_metadata(db_, dbName, table, origin, nullptr, nullptr, &notNull, &primaryKey, &autoInc)
            == SQLITE_OK) {
            // A NOT NULL column the database fills by default needs no value from the caller.
            info.required = notNull != 0 && !columnHasDefault(dbName, table, origin);
            info.autoIncrement = autoInc != 0;
        }
    }
    return info;
}

void SqliteConnection::execute(std::string_view sql)
{
    GuardScope g(guard_);
    // sqlite3_exec needs a zero-terminated text, which a string_view does not promise. It runs all
    // statements in the text, a property rollback() relies on, and rows are dropped.
    const std::string text(sql);
    char* err = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        // SQLite allocated the message, so it is copied into msg first and then freed with
        // SQLite's own function.
        sqlite3_free(err);
        const int primary = rc & 0xff;
        throw DbError(
            primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? DbError::Kind::Busy : DbError::Kind::Database, msg,
            text);
    }
}

void SqliteConnection::registerFunction(const ScalarFunction& function)
{
    GuardScope g(guard_);
    // SQLite owns this object from the call below on and deletes it when the function is replaced
    // or the connection closes. It also does so when the registration fails, so the error path
    // must not delete it again.
    auto* data = new FunctionData {this, function.body};
    int flags = SQLITE_UTF8 | (function.deterministic ? SQLITE_DETERMINISTIC : 0);
    int rc = sqlite3_create_function_v2(db_, function.name.c_str(), function.argumentCount, flags, data, callFunction,
        nullptr, nullptr, [](void* p) { delete static_cast<FunctionData*>(p); });
    if (rc != SQLITE_OK)
        throw DbError(
            DbError::Kind::Database, std::string(sqlite3_errstr(rc)) + ": register function " + function.name);
}

// For the BEGIN and COMMIT statements that run with each outer transaction: compiled on first use
// into the member passed by reference, and finalized by the destructor. The reset comes before the
// check, so the statement can be used again after a failure.
void SqliteConnection::runKept(sqlite3_stmt*& statement, const char* sql)
{
    GuardScope g(guard_);
    if (!statement)
        statement = compile(sql);
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE)
        raise(rc, sql);
}

// The outermost level is a real transaction and deeper ones are savepoints named after the depth:
// three begins run BEGIN, SAVEPOINT tx1 and SAVEPOINT tx2, and leave depth_ at 3. BEGIN IMMEDIATE
// takes the write lock now, so a busy database shows here and not at the first write. forWriting
// has no effect on a nested level.
void SqliteConnection::begin(bool forWriting)
{
    if (depth_ == 0)
        runKept(forWriting ? beginWrite_ : beginRead_, forWriting ? "BEGIN IMMEDIATE" : "BEGIN");
    else
        execute("SAVEPOINT tx" + std::to_string(depth_));
    ++depth_;
}

void SqliteConnection::commit()
{
    if (depth_ == 0)
        throw DbError(DbError::Kind::Usage, "commit without a transaction");
    if (depth_ == 1)
        runKept(commit_, "COMMIT");
    else
        execute("RELEASE tx" + std::to_string(depth_ - 1));
    // Reached only on success; after a failed COMMIT the transaction still counts as open and can
    // be rolled back.
    --depth_;
}

void SqliteConnection::rollback()
{
    if (depth_ == 0)
        throw DbError(DbError::Kind::Usage, "rollback without a transaction");
    // Lowered first, so that depth_ is now the number in the savepoint's name.
    --depth_;
    // Taking back what a stopped statement did is never stopped itself.
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    // Puts the handler back on each way out, including a throw from execute().
    struct Restore {
        SqliteConnection& c;
        ~Restore()
        {
            if (c.interrupt_)
                sqlite3_progress_handler(c.db_, kStepsPerCheck, progress, &c);
        }
    } restore {*this};
    if (depth_ == 0) {
        // A failed statement may already have ended the transaction.
        if (!sqlite3_get_autocommit(db_))
            execute("ROLLBACK");
    } else {
        const std::string sp = "tx" + std::to_string(depth_);
        // ROLLBACK TO undoes the changes but leaves the savepoint itself in place, so it has to be
        // released as well.
        execute("ROLLBACK TO " + sp + "; RELEASE " + sp);
    }
}

std::int64_t SqliteConnection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(db_);
}
std::int64_t SqliteConnection::changes() const
{
    return sqlite3_changes64(db_);
}

bool SqliteConnection::columnHasDefault(const char* database, const char* table, const char* column)
{
    if (schema_ != defaultedSchema_) {
        defaulted_.clear();
        defaultedSchema_ = schema_;
    }
    const std::string db = database ? database : "main";
    const std::string key = db + "." + table;
    auto it = defaulted_.find(key);
    if (it == defaulted_.end()) {
        std::set<std::string> columns;
        sqlite3_stmt* s = nullptr;
        const std::string sql = "PRAGMA \"" + db + "\".table_info(\"" + table + "\")";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) {
                // cid, name, type, notnull, dflt_value, pk
                if (sqlite3_column_type(s, 4) != SQLITE_NULL) {
                    std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
                    // SQLite matches column names without regard to ASCII case, so names are
                    // stored and looked up in lower case.
                    std::transform(
                        name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
                    columns.insert(std::move(name));
                }
            }
        }
        sqlite3_finalize(s);
        // An empty set is stored too, so a table without defaults is not asked about again.
        it = defaulted_.emplace(key, std::move(columns)).first;
    }
    std::string name = column;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return it->second.count(name) != 0;
}

void SqliteConnection::setQueryOnly(bool on)
{
    execute(on ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0");
}

void SqliteConnection::releaseMemory()
{
    GuardScope g(guard_);
    // Frees memory SQLite can do without, such as cached pages; the statements in kept_ remain.
    sqlite3_db_release_memory(db_);
}

void SqliteConnection::backupTo(const std::string& path)
{
    GuardScope g(guard_);
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(dest);
        throw DbError(DbError::Kind::Database, "cannot create backup file " + path);
    }
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", db_, "main");
    if (!b) {
        std::string msg = sqlite3_errmsg(dest);
        sqlite3_close(dest);
        throw DbError(DbError::Kind::Database, "backup to " + path + " failed: " + msg);
    }
    // -1 copies all pages in a single step, so there is no loop that could meet changes halfway.
    // The copy replaces what the target file held.
    rc = sqlite3_backup_step(b, -1);
    // Finishing releases the backup and passes its error on to dest, so the message is read after
    // this and before dest is closed.
    sqlite3_backup_finish(b);
    std::string msg = sqlite3_errmsg(dest);
    sqlite3_close(dest);
    if (rc != SQLITE_DONE)
        throw DbError((rc & 0xff) == SQLITE_BUSY ? DbError::Kind::Busy : DbError::Kind::Database,
            "backup to " + path + " failed: " + msg);
}

Transaction::Transaction(Connection& connection, bool forWriting)
    : connection_(connection)
{
    // If this throws, the destructor does not run, and there is nothing to roll back.
    connection_.begin(forWriting);
}

Transaction::~Transaction()
{
    if (open_) {
        // The destructor may run while another exception is on its way, and a second one leaving
        // it would end the process.
        try {
            connection_.rollback();
        } catch (...) { }
    }
}

void Transaction::commit()
{
    connection_.commit();
    // Stays set when the commit throws, so the destructor still rolls back.
    open_ = false;
}

// The type is compared without regard to case, and an empty one means SQLite; any other is a usage
// error.
std::unique_ptr<Connection> openConnection(const ConnectionSettings& settings)
{
    std::string type = settings.type;
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    if (type.empty() || type == "sqlite")
        return std::make_unique<SqliteConnection>(settings);
    throw DbError(DbError::Kind::Usage, "database type " + settings.type + " is not available in this build");
}

} // namespace tarvix::db
