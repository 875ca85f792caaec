#include "Regrouping.h"

#include <algorithm>
#include <vector>

std::optional<double> PairSimilarity::operator()(QStringView light, QStringView candidate) const
{
    switch (SimilarityType(type)) {
    case SimilarityType::JaroWinkler:
        return jaroWinklerSimilarity(ws.jaroWinkler, light, candidate);
    case SimilarityType::DamerauLevenshtein:
        return damerauLevenshteinSimilarity(ws.damerauLeven, light, candidate);
    case SimilarityType::Dice:
        return diceCoefficient(ws.dice, light, candidate);
    }
    return 0.0;
}

bool reportBeforeGroup(RegroupingMonitor &monitor, int pass, int maxIter, int size, int index)
{
    if (monitor.stopRequested())
        return false;
    if (index % 10 == 0) {
        monitor.heartbeat();
        if (index % 200 == 0) {
            const double percent = (size - index + 1) * 100.0 / size;
            monitor.progress(
                QStringLiteral("Pass %1/%2: %3 %").arg(pass).arg(maxIter).arg(percent, 5, 'f', 2));
        }
    }
    return true;
}

QString passSummaryMessage(int pass, int before, int after, int merges)
{
    return QStringLiteral("CorrectSpelling: Pass %1:\n"
                          "    Original number of different modalities:%2\n"
                          "    Number of different modalities after aggregation:%3 (%4 %)\n"
                          "    Number of re-groupments on last pass:%5\n")
        .arg(pass)
        .arg(before)
        .arg(after)
        .arg(after * 100.0 / before, 2, 'g', 6)
        .arg(merges);
}

namespace {

// Orders the groups by decreasing count; equal counts stay in their order, as the host's stable
// sort on the keys -count leaves them.
void sortByDecreasingCount(QVector<ModalityGroup *> &groups)
{
    std::stable_sort(
        groups.begin(), groups.end(),
        [](const ModalityGroup *a, const ModalityGroup *b) { return a->count > b->count; });
}

// With regroupWithHeavyOnly only the leading groups of at least `lowCount` are targets.
int heavyLimitOf(const QVector<ModalityGroup *> &groups, const RegroupSettings &settings)
{
    if (!settings.regroupWithHeavyOnly)
        return int(groups.size());
    int limit = 0;
    while (limit < groups.size() && groups[limit]->count >= settings.lowCount)
        ++limit;
    return limit;
}

// The mean similarity of the light group's names with the candidate's names, or with its
// reference name alone; summed with the light group's names in the outer loop.
std::optional<double> meanSimilarity(const ModalityGroup &light, const ModalityGroup &candidate,
                                     bool referenceOnly, const PairSimilarity &similarity)
{
    const int against = referenceOnly ? 1 : int(candidate.names.size());
    double sum = 0.0;
    for (const QString &p : light.names) {
        for (int k = 0; k < against; ++k) {
            const std::optional<double> s = similarity(p, candidate.names[k]);
            if (!s)
                return std::nullopt;
            sum += *s;
        }
    }
    return sum / (double(light.names.size()) * against);
}

// Asks for what scoring reads of the kCandidatesAhead candidates from `from` on: their lists of
// names and the names' characters (the groups' records were asked for as they were found). The
// loads of the lists all go before those of the names, so that they wait for memory together
// rather than one after the other. Always inlined: the compiler finds that a function which only
// prefetches has no effect, and drops its calls.
constexpr int kCandidatesAhead = 16;
inline __attribute__((always_inline)) void askForNames(const QVector<ModalityGroup *> &groups,
                                                       const std::vector<int> &candidates,
                                                       size_t from, bool referenceOnly)
{
    // A group of many names is mostly read in the time its first names take.
    constexpr int kMostNames = 8;
    const QStringList *lists[kCandidatesAhead];
    const int count = int(std::min(candidates.size() - from, size_t(kCandidatesAhead)));
    for (int k = 0; k < count; ++k)
        lists[k] = &groups[candidates[from + size_t(k)]]->names;
    for (int k = 0; k < count; ++k) {
        const int n = referenceOnly ? 1 : std::min(int(lists[k]->size()), kMostNames);
        for (int m = 0; m < n; ++m)
            // data_ptr() only hands out the string's header, which the prefetch asks for.
            __builtin_prefetch(const_cast<QString &>(lists[k]->at(m)).data_ptr());
    }
}

void mergeInto(ModalityGroup &target, const ModalityGroup &light, double similarity,
               RegroupingMonitor &monitor)
{
    target.names += light.names;
    target.similarity = similarity;
    bool held = false;
    target.count = addCounts(target.count, light.count, held);
    if (held)
        monitor.countHeld();
}

} // namespace

RegroupOutcome regroupModalities(QVector<ModalityGroup *> &groups, const RegroupSettings &settings,
                                 SimilarityWorkspaces workspaces, RegroupingMonitor &monitor,
                                 CandidateSearch search)
{
    const PairSimilarity similarity(settings.similarityType, workspaces);
    const bool referenceOnly = settings.matchAgainstMostRepresentedModality;
    for (int pass = 1;; ++pass) {
        sortByDecreasingCount(groups);
        const int before = int(groups.size());
        const int heavyLimit = heavyLimitOf(groups, settings);
        // Groups sorted by decreasing count: those light enough to be regrouped come last.
        int firstLight = before;
        while (firstLight > 0 && groups[firstLight - 1]->count <= settings.lowCount)
            --firstLight;
        CandidateFilter filter(settings.similarityType, settings.similarityTreshold, referenceOnly,
                               groups, search, firstLight);
        int merges = 0;
        // Groups are read in their order, but each lies anywhere: the ones a few steps on are
        // asked for ahead, and the candidates a batch at a time.
        for (int i = before - 1; i >= 0; --i) {
            if (!reportBeforeGroup(monitor, pass, settings.maxIter, int(groups.size()), i))
                return RegroupOutcome::Stopped;
            askForGroupsAhead(groups, i, -1);
            ModalityGroup *light = groups[i];
            if (light->count > settings.lowCount)
                continue;

            double best = settings.similarityTreshold;
            int bestIndex = -1;
            const std::vector<int> &candidates = filter.candidates(i, std::min(i, heavyLimit));
            for (size_t c = 0; c < candidates.size(); ++c) {
                if (c % kCandidatesAhead == 0)
                    askForNames(groups, candidates, c, referenceOnly);
                const int j = candidates[c];
                const std::optional<double> score =
                    meanSimilarity(*light, *groups[j], referenceOnly, similarity);
                if (!score)
                    return RegroupOutcome::OutOfMemory;
                if (*score >= best) {
                    best = *score;
                    bestIndex = j;
                }
            }
            if (bestIndex < 0)
                continue;

            mergeInto(*groups[bestIndex], *light, best, monitor);
            const int last = int(groups.size()) - 1;
            groups[i] = groups[last];
            groups.removeLast();
            delete light;
            filter.merged(i, bestIndex, last);
            ++merges;
        }
        monitor.progress(passSummaryMessage(pass, before, int(groups.size()), merges));
        // A pass without a merge leaves the groups as they were, so the next would do the same.
        if (merges == 0 || merges < settings.minRegroup || pass >= settings.maxIter)
            return RegroupOutcome::Finished;
    }
}
