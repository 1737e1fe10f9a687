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

// A translated text and the values of the literals its statements take as parameters
// (literalparameters.h); none when it takes none.
struct BoundTranslation {
    std::shared_ptr<const Translation> translation;
    std::vector<Value> literals;
};

// Bounded LRU of translations, safe from any thread: at most `capacity` texts and about
// `maxBytes` of texts and translations; a text larger than a sixteenth of that is translated
// each time instead of being kept. Failures are not cached.
class TranslationCache {
public:
    static constexpr std::size_t kMaxBytes = 64u << 20;

    explicit TranslationCache(
        std::size_t capacity = 2048, TranslatorOptions options = {}, std::size_t maxBytes = kMaxBytes);

    std::shared_ptr<const Translation> translate(std::string_view tsql);
    // The translation shared by every text that differs from this one only in the literals it
    // compares with, and those literals' values. A text whose shared form does not translate is
    // translated as it is, so a refusal names the construct and offset of the caller's own text.
    BoundTranslation translateBound(std::string_view tsql);

    std::size_t size() const;
    std::size_t bytes() const;
    std::size_t capacity() const { return capacity_; }
    const TranslatorOptions& options() const { return options_; }

    // The one cache of the process for connections with these functions: the translator must
    // know the database's own functions, or calls to them are refused.
    static TranslationCache& forFunctions(const std::vector<ScalarFunction>& functions);

private:
    struct Entry {
        std::string text;
        std::shared_ptr<const Translation> translation;
        std::size_t bytes = 0;
    };
    std::size_t capacity_;
    std::size_t maxBytes_;
    TranslatorOptions options_;
    mutable std::mutex mutex_;
    std::list<Entry> order_; // most recent first
    std::size_t bytes_ = 0;
    std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

// What the translator is told about connections with these functions.
TranslatorOptions translatorOptionsFor(const std::vector<ScalarFunction>& functions);

} // namespace tarvix::db
