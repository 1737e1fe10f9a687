/*
 * Cuts a parameter text into name and value pairs once, in the constructor; each lookup then scans
 * them in text order.
 */
#include "zaru/forms/common/applinkparams.h"

#include "platform/text/textcompare.h"

TAppLinkParams::TAppLinkParams(std::string_view Params, char Separator)
{
    while (!Params.empty()) {
        const std::size_t end = Params.find(Separator);
        const std::string_view piece = Params.substr(0, end);
        // A doubled or trailing separator leaves an empty piece, which is dropped.
        if (!piece.empty()) {
            // Later "=" signs stay in the value: "SearchSQL=a=1" gives "a=1".
            const std::size_t eq = piece.find('=');
            if (eq == std::string_view::npos)
                FItems.emplace_back(std::string(piece), std::string());
            else
                FItems.emplace_back(std::string(piece.substr(0, eq)), std::string(piece.substr(eq + 1)));
        }
        if (end == std::string_view::npos)
            break;
        Params.remove_prefix(end + 1);
    }
}

// Tells a name carried with an empty value from a missing one, which Value answers alike.
bool TAppLinkParams::Has(std::string_view Name) const
{
    for (const auto& item : FItems)
        if (tarvix::text::sameText(item.first, Name))
            return true;
    return false;
}

std::string TAppLinkParams::Value(std::string_view Name) const
{
    for (const auto& item : FItems)
        if (tarvix::text::sameText(item.first, Name))
            return item.second;
    return {};
}
