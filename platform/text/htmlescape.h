#pragma once

#include <string>
#include <string_view>

namespace tarvix::text {

// Text put into an HTML page, as content or as a quoted attribute value: "&", "<", ">", '"' and
// "'" become entities, so a stored value shows as written and adds no markup.
std::string htmlEscaped(std::string_view text);

} // namespace tarvix::text
