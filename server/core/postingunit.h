#pragma once

#include "database/connectionpool.h"
#include "platform/db/connection.h"
#include "platform/db/executor.h"
#include "platform/db/resultset.h"
#include "server/core/dmsrvr.h"
#include "server/core/tablecolumns.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace tarvix::server {

// One logical unit of posting: the write gate, one lent connection and one transaction, given up
// in that order's reverse, so an unfinished unit rolls back before its connection goes back. Every
// statement's failure is logged with the statement and raised with the database's message.
class PostingUnit {
public:
    explicit PostingUnit(TdmSrvr& dm);

    // The table's columns. The settings window posts to the view of the functions; its rows
    // live in the table, which is what is written.
    TableColumns table(const std::string& name);

    db::ResultSet query(const std::string& sql, const db::NamedValues& values = {});
    void execute(const std::string& sql, const db::NamedValues& values = {});
    std::int64_t lastInsertId() const { return loan_->lastInsertId(); }
    void commit() { tx_.commit(); }

private:
    template <class Run> auto logged(const std::string& sql, Run run);

    TdmSrvr& dm_;
    std::unique_lock<std::mutex> gate_;
    database::TDemoConnectionPool::Loan loan_;
    StatementLimit limit_;
    db::Transaction tx_;
    db::Executor exec_;
};

} // namespace tarvix::server
