#pragma once

// Brellin is built with hidden symbols; its one export, the provider factory, is marked here.
#define BRELLIN_EXPORT extern "C" __attribute__((visibility("default")))
