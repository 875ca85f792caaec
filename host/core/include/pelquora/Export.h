/*
 * Exports marked declarations from a build that defines PELQUORACORE_BUILDING.
 */
#pragma once

#if defined(PELQUORACORE_BUILDING)
/* Overrides -fvisibility=hidden, so other modules can still link to them. */
#define PELQUORACORE_EXPORT __attribute__((visibility("default")))
#else
#define PELQUORACORE_EXPORT
#endif
