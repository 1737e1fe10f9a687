/*
 * Hands out one shared set of framework dialogs, created on first call.
 */
#include "zaru/forms/centre/centredialogs.h"

#include "zaru/forms/centre/centredialogboxes.h"

std::shared_ptr<TCentreDialogs> DefaultCentreDialogs()
{
    static const std::shared_ptr<TCentreDialogs> dialogs = std::make_shared<TCentreDialogBoxes>();
    return dialogs;
}
