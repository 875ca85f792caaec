#pragma once

#include "correctspelling/Regrouping.h"

// The regrouping as first written: every light group is scored against every candidate before
// it. The tests hold the fast version to it.
RegroupOutcome plainRegroupModalities(QVector<ModalityGroup *> &groups,
                                      const RegroupSettings &settings,
                                      SimilarityWorkspaces workspaces, RegroupingMonitor &monitor);
