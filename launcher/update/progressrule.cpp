/*
 * Turns one transfer report into what the window should show, keeping no state between calls.
 */
#include "launcher/update/progressrule.h"

namespace tarvix::launcher {

TProgressRule::Step TProgressRule::Apply(std::string_view file, std::int64_t position, std::int64_t size)
{
    Step step;
    const std::size_t slash = file.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
    // Shorter names cannot hold the four characters of ".inf".
    if (name.size() >= 4) {
        std::string ext(name.substr(name.size() - 4));
        for (char& c : ext)
            c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        if (ext == ".inf") {
            step.ignored = true;
            return step;
        }
    }
    step.fileName = std::string(name);
    // The division drops the fraction, so 199 of 200 gives 99 and 100 appears only once everything
    // has arrived.
    if (size > 0)
        step.position = int(position * 100 / size);
    return step;
}

} // namespace tarvix::launcher
