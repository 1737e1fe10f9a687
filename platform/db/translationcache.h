#pragma once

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
    const TranslatorOptions &options() const { return options_; }

private:
    using Entry = std::pair<std::string, std::shared_ptr<const Translation>>;
    std::size_t capacity_;
    TranslatorOptions options_;
    mutable std::mutex mutex_;
    std::list<Entry> order_;  // most recent first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

} // namespace tarvix::db
