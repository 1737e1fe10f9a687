#include "zaru/forms/centre/centredialogs.h"

namespace {

std::shared_ptr<TCentreDialogs>& defaultDialogs()
{
    static std::shared_ptr<TCentreDialogs> dialogs;
    return dialogs;
}

} // namespace

std::shared_ptr<TCentreDialogs> DefaultCentreDialogs()
{
    return defaultDialogs();
}

void SetDefaultCentreDialogs(std::shared_ptr<TCentreDialogs> Dialogs)
{
    defaultDialogs() = std::move(Dialogs);
}
