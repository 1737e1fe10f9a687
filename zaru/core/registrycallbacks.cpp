/*
 * Holds the process's one callback table, created on first use.
 */
#include "zaru/core/registrycallbacks.h"

TRegistryCallbacks& RegistryCallbacks() {
  static TRegistryCallbacks callbacks;
  return callbacks;
}
