#pragma once

// The system's icon, on every window of its programs in place of the toolkit's logo.

#include <QIcon>

namespace tarvix::desktop {

QIcon ProgramIcon();

} // namespace tarvix::desktop
