/*
 * Keeps translated T-SQL in memory so that a repeated text need not be translated again. A lookup
 * in index_ leads to an entry in order_, a list with new entries in front, from whose back entries
 * are evicted. mutex_ guards index_, order_ and bytes_, which must change together.
 * translateBound() goes through translate() with the literals taken out, so texts that differ only
 * in them share an entry.
 */
#include "platform/db/translationcache.h"

#include "platform/db/literalparameters.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace tarvix::db {

TranslatorOptions translatorOptionsFor(const std::vector<ScalarFunction>& functions)
{
    TranslatorOptions options;
    for (const ScalarFunction& f : functions) {
        std::string name = f.name;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        options.extraFunctions.insert(std::move(name));
    }
    return options;
}

TranslationCache& TranslationCache::forFunctions(const std::vector<ScalarFunction>& functions)
{
    static std::mutex mutex;
    // Never freed: callers keep references for the life of the process.
    static std::map<std::set<std::string>, std::unique_ptr<TranslationCache>> caches;
    TranslatorOptions options = translatorOptionsFor(functions);
    std::lock_guard lock(mutex);
    // The set of names is copied as the key here, before options is moved into the new cache.
    auto& cache = caches[options.extraFunctions];
    if (!cache)
        cache = std::make_unique<TranslationCache>(2048, std::move(options));
    return *cache;
}

TranslationCache::TranslationCache(std::size_t capacity, TranslatorOptions options, std::size_t maxBytes)
    : capacity_(capacity == 0 ? 1 : capacity)
    , maxBytes_(maxBytes)
    , options_(std::move(options))
{ }

namespace {

// What an entry holds beyond its bookkeeping: the text and what was made of it.
std::size_t sizeOf(std::string_view text, const Translation& translation)
{
    std::size_t bytes = text.size();
    for (const TranslatedStatement& s : translation.statements)
        bytes += s.sql.size() + s.probeSql.size() + s.viewSource.size() + sizeof s;
    return bytes;
}

} // namespace

std::shared_ptr<const Translation> TranslationCache::translate(std::string_view tsql)
{
    {
        std::lock_guard lock(mutex_);
        if (auto it = index_.find(tsql); it != index_.end()) {
            order_.splice(order_.begin(), order_, it->second);
            return it->second->translation;
        }
    }
    // Translate outside the lock; a race only translates the same text twice.
    auto translation = std::make_shared<const Translation>(translateTsql(tsql, options_));
    const std::size_t bytes = sizeOf(tsql, *translation);
    if (bytes > maxBytes_ / 16)
        return translation;
    std::lock_guard lock(mutex_);
    // Another thread may have stored the text since the first lookup; a second entry would be one
    // that index_ does not know.
    if (auto it = index_.find(tsql); it != index_.end())
        return it->second->translation;
    order_.push_front(Entry {std::string(tsql), translation, bytes});
    // The key is a view of the entry's own text, not of the caller's, and stays good because list
    // nodes do not move.
    index_.emplace(order_.front().text, order_.begin());
    bytes_ += bytes;
    // The newest entry survives this loop: capacity_ is at least 1 and its bytes are at most a
    // sixteenth of maxBytes_.
    while (order_.size() > capacity_ || bytes_ > maxBytes_) {
        // Out of the index first, since its key points into the node that pop_back() destroys.
        index_.erase(order_.back().text);
        bytes_ -= order_.back().bytes;
        order_.pop_back();
    }
    return translation;
}

BoundTranslation TranslationCache::translateBound(std::string_view tsql)
{
    std::optional<LiteralParameters> shared = parameterizeLiterals(tsql);
    if (!shared)
        return {translate(tsql), {}};
    try {
        return {translate(shared->text), std::move(shared->values)};
    } catch (const std::exception&) {
        return {translate(tsql), {}};
    }
}

std::size_t TranslationCache::size() const
{
    std::lock_guard lock(mutex_);
    return order_.size();
}

std::size_t TranslationCache::bytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

} // namespace tarvix::db
