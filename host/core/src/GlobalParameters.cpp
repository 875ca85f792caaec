/*
 * Takes the working directory by value and moves it into place.
 */
#include "pelquora/GlobalParameters.h"

GlobalParameters::GlobalParameters(QString workingDir) : workingDir_(std::move(workingDir)) {}
