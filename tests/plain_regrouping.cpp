/*
 * Merges light groups into similar heavier ones, pass after pass, by scoring each light group
 * against every candidate before it. A pass sorts the groups by falling count, then walks from the
 * lightest up and joins each light group to its best match. The vector owns its groups: a merged
 * group is deleted and its slot refilled from the end. A stop by the monitor or a failed
 * similarity returns at once and leaves the merges made so far in place.
 */
#include "plain_regrouping.h"

#include <algorithm>

RegroupOutcome plainRegroupModalities(QVector<ModalityGroup *> &groups,
                                      const RegroupSettings &settings,
                                      SimilarityWorkspaces workspaces, RegroupingMonitor &monitor)
{
    const PairSimilarity similarity(settings.similarityType, workspaces);
    for (int pass = 1;; ++pass) {
        // The stable sort keeps groups of equal count in their earlier order, so ties come out the
        // same on each run.
        std::stable_sort(
            groups.begin(), groups.end(),
            [](const ModalityGroup *a, const ModalityGroup *b) { return a->count > b->count; });
        const int n = int(groups.size());
        // Candidates lie below this index. With lowCount 5 and counts 9, 5, 3 the heavy groups are
        // the first two, so the limit is 2.
        int heavyLimit = n;
        if (settings.regroupWithHeavyOnly) {
            heavyLimit = 0;
            while (heavyLimit < n && groups[heavyLimit]->count >= settings.lowCount)
                ++heavyLimit;
        }
        int merges = 0;
        for (int i = n - 1; i >= 0; --i) {
            if (!reportBeforeGroup(monitor, pass, settings.maxIter, int(groups.size()), i))
                return RegroupOutcome::Stopped;
            ModalityGroup *g = groups[i];
            // A count equal to lowCount still counts as light here and as heavy above, so such a
            // group can both be merged and receive others.
            if (g->count > settings.lowCount)
                continue;
            // Starting at the threshold with >= below lets a score equal to it qualify; among
            // equal scores the later candidate wins.
            double best = settings.similarityTreshold;
            int bestIndex = -1;
            for (int j = 0; j < std::min(i, heavyLimit); ++j) {
                const ModalityGroup *h = groups[j];
                double sum = 0.0;
                double pairs = 0.0;
                for (const QString &p : g->names) {
                    if (settings.matchAgainstMostRepresentedModality) {
                        const std::optional<double> s = similarity(p, h->names.first());
                        if (!s)
                            return RegroupOutcome::OutOfMemory;
                        sum += *s;
                    } else {
                        for (const QString &q : h->names) {
                            const std::optional<double> s = similarity(p, q);
                            if (!s)
                                return RegroupOutcome::OutOfMemory;
                            sum += *s;
                        }
                    }
                }
                if (settings.matchAgainstMostRepresentedModality)
                    pairs = double(g->names.size());
                else
                    pairs = double(g->names.size()) * double(h->names.size());
                // The mean over the compared pairs: two names against three give six pairs, so a
                // sum of 4.5 scores 0.75. Both name lists must be non-empty.
                const double score = sum / pairs;
                if (score >= best) {
                    best = score;
                    bestIndex = j;
                }
            }
            if (bestIndex < 0)
                continue;
            ModalityGroup *h = groups[bestIndex];
            // Appending keeps h's first name first, and that is the name used when matching
            // against the most represented modality.
            h->names += g->names;
            h->similarity = best;
            bool held = false;
            h->count = addCounts(h->count, g->count, held);
            if (held)
                monitor.countHeld();
            // The last group fills the gap. Groups after i were already visited in this pass, so
            // none is skipped or visited twice, and those before i keep their places.
            groups[i] = groups.last();
            groups.removeLast();
            delete g;
            ++merges;
        }
        monitor.progress(passSummaryMessage(pass, n, int(groups.size()), merges));
        // With minRegroup 3, a pass of two merges is the last, even if maxIter allows more.
        if (merges == 0 || merges < settings.minRegroup || pass >= settings.maxIter)
            return RegroupOutcome::Finished;
    }
}
