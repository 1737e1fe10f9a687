#include "platform/db/translationcache.h"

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
    auto& cache = caches[options.extraFunctions];
    if (!cache)
        cache = std::make_unique<TranslationCache>(2048, std::move(options));
    return *cache;
}

TranslationCache::TranslationCache(std::size_t capacity, TranslatorOptions options)
    : capacity_(capacity == 0 ? 1 : capacity)
    , options_(std::move(options))
{ }

std::shared_ptr<const Translation> TranslationCache::translate(std::string_view tsql)
{
    {
        std::lock_guard lock(mutex_);
        if (auto it = index_.find(tsql); it != index_.end()) {
            order_.splice(order_.begin(), order_, it->second);
            return it->second->second;
        }
    }
    // Translate outside the lock; a race only translates the same text twice.
    auto translation = std::make_shared<const Translation>(translateTsql(tsql, options_));
    std::lock_guard lock(mutex_);
    if (auto it = index_.find(tsql); it != index_.end())
        return it->second->second;
    order_.emplace_front(std::string(tsql), translation);
    index_.emplace(order_.front().first, order_.begin());
    while (order_.size() > capacity_) {
        index_.erase(order_.back().first);
        order_.pop_back();
    }
    return translation;
}

std::size_t TranslationCache::size() const
{
    std::lock_guard lock(mutex_);
    return order_.size();
}

} // namespace tarvix::db
