#pragma once

#include "platform/db/connection.h"
#include "platform/db/tsqltranslator.h"

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tarvix::db {

// Bounded LRU of translations, safe from any thread. Texts carry per-user literals, so the cap
// keeps memory flat. Failures are not cached.
class TranslationCache {
public:
    explicit TranslationCache(std::size_t capacity = 2048, TranslatorOptions options = {});

    std::shared_ptr<const Translation> translate(std::string_view tsql);

    std::size_t size() const;
    std::size_t capacity() const { return capacity_; }
    const TranslatorOptions& options() const { return options_; }

    // The one cache of the process for connections with these functions: the translator must
    // know the database's own functions, or calls to them are refused.
    static TranslationCache& forFunctions(const std::vector<ScalarFunction>& functions);

private:
    using Entry = std::pair<std::string, std::shared_ptr<const Translation>>;
    std::size_t capacity_;
    TranslatorOptions options_;
    mutable std::mutex mutex_;
    std::list<Entry> order_; // most recent first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

// What the translator is told about connections with these functions.
TranslatorOptions translatorOptionsFor(const std::vector<ScalarFunction>& functions);

} // namespace tarvix::db
