#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace tarvix::db {

// Every failure of this library. Busy is told apart so callers can retry or report contention;
// Stopped is a statement its connection's interrupt ended.
// The message is the database's own, for people; the statement it came from is kept apart, for
// logs (empty when the failure belongs to no statement).
class DbError : public std::runtime_error {
public:
    enum class Kind { Database, Busy, Translation, Procedure, Usage, Stopped };
    DbError(Kind kind, const std::string& message, std::string statement = {})
        : std::runtime_error(message)
        , kind_(kind)
        , statement_(std::move(statement))
    { }
    Kind kind() const { return kind_; }
    const std::string& statement() const { return statement_; }

private:
    Kind kind_;
    std::string statement_;
};

// A T-SQL text the translator will not run; names the construct and the byte offset in the text.
class TranslationError : public DbError {
public:
    TranslationError(std::string construct, std::size_t offset, const std::string& detail = {});
    const std::string& construct() const { return construct_; }
    std::size_t offset() const { return offset_; }

private:
    std::string construct_;
    std::size_t offset_;
};

} // namespace tarvix::db
