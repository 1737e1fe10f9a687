#pragma once

// Zaru is built with hidden symbols; what other modules may reach is marked here.
// Importers see the same default visibility, so typeinfo of exported classes is shared
// across module boundaries (exceptions and dynamic_cast keep working).
#define ZARU_EXPORT __attribute__((visibility("default")))
