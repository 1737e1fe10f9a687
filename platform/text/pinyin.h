#pragma once

#include <string>
#include <string_view>

namespace tarvix::text {

// Pinyin initials, one rule for the database function and the client alike: ASCII letters and
// digits upper-cased and kept, other ASCII dropped; a Chinese character gives the initial of its
// GBK code by the boundary table 啊 … 匝 (at or after 匝 gives Z), a double-byte character
// before 啊 (symbols, full-width punctuation) gives nothing, and characters outside GBK give
// nothing. "北京市" gives "BJS". Bytes that are no valid UTF-8 are skipped.
std::string strToPY(std::string_view utf8);

} // namespace tarvix::text
