#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace tarvix::db {

// Every failure of this library. Busy is told apart so callers can retry or report contention.
class DbError : public std::runtime_error {
public:
    enum class Kind { Database, Busy, Translation, Procedure, Usage };
    DbError(Kind kind, const std::string &message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// A T-SQL text the translator will not run; names the construct and the byte offset in the text.
class TranslationError : public DbError {
public:
    TranslationError(std::string construct, std::size_t offset, const std::string &detail = {});
    const std::string &construct() const { return construct_; }
    std::size_t offset() const { return offset_; }

private:
    std::string construct_;
    std::size_t offset_;
};

} // namespace tarvix::db
