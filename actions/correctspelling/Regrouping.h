#pragma once

#include "CandidateFilter.h"
#include "ModalityGroup.h"

#include "DamerauLevenshtein.h"
#include "DiceCoefficient.h"
#include "JaroWinkler.h"

#include <QString>
#include <QStringView>
#include <QVector>

#include <optional>

// What a regrouping is asked to do; the fields bear the names of the action's settings.
struct RegroupSettings
{
    int similarityType = 0;
    int lowCount = 200;
    double similarityTreshold = 0.93;
    int maxIter = 1;
    int minRegroup = 200;
    bool matchAgainstMostRepresentedModality = false;
    bool regroupWithHeavyOnly = false;
};

// The workspaces of the three measures, owned by the caller.
struct SimilarityWorkspaces
{
    DamerauLevenWorkspace &damerauLeven;
    JaroWinklerWorkspace &jaroWinkler;
    DiceWorkspace &dice;
};

// The similarity of two names by the measure of `similarityType` (0 for an unknown type); nothing
// when the measure cannot get its memory.
class PairSimilarity
{
public:
    PairSimilarity(int similarityType, SimilarityWorkspaces workspaces)
        : type(similarityType), ws(workspaces)
    {
    }

    std::optional<double> operator()(QStringView light, QStringView candidate) const;

private:
    int type;
    SimilarityWorkspaces ws;
};

// What the regrouping tells its caller, and asks of it, while it runs.
class RegroupingMonitor
{
public:
    virtual ~RegroupingMonitor() = default;
    // Asked before every group; true ends the regrouping at once.
    virtual bool stopRequested() = 0;
    // Every tenth group of a pass.
    virtual void heartbeat() = 0;
    // Progress and the summary of each pass.
    virtual void progress(const QString &message) = 0;
    // A sum of counts had to be held at the 32-bit limit.
    virtual void countHeld() = 0;
};

enum class RegroupOutcome
{
    Finished,
    Stopped,
    OutOfMemory,
};

// Passes over `groups` (at least one, owned by the caller): in each pass every light group, from
// the lightest up, is merged into the most similar group standing before it in the order of
// decreasing count when that similarity reaches the threshold. A merged group's record is deleted
// and its slot taken by the last group of the list. The passes end when one merges nothing or
// fewer groups than `minRegroup`, or after `maxIter` passes (at least one). On a stop or a failed
// allocation the groups keep the merges made so far. `search` changes how candidates are found,
// never which merges are made.
RegroupOutcome regroupModalities(QVector<ModalityGroup *> &groups, const RegroupSettings &settings,
                                 SimilarityWorkspaces workspaces, RegroupingMonitor &monitor,
                                 CandidateSearch search = CandidateSearch::Keys);

// What a pass tells the monitor before the group at `index` of `size`: a heartbeat every tenth
// group, a progress message every 200th. False when the monitor asks to stop.
bool reportBeforeGroup(RegroupingMonitor &monitor, int pass, int maxIter, int size, int index);
// The summary of a pass.
QString passSummaryMessage(int pass, int before, int after, int merges);
