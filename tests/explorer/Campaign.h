#pragma once
// Runs the explorer (quoral_explore) a seed at a time, each in a process of its own with a home of
// its own under /tmp, and judges what the driver cannot judge from inside: that the process lived,
// that it ended within the time allowed after it was asked to, with code 0, leaving no temporary
// file beside what it wrote. A failing run is shortened by delta debugging to the fewest of its
// steps that still fail the same way.

#include <QSize>
#include <QString>
#include <QStringList>

namespace explorer {

struct CampaignOptions {
    QString program;    // quoral_explore
    QString samples;    // the samples, copied into each run's home
    QString database;   // the property database, with a company registered

    QSize screen{1024, 768}; // the offscreen platform's screen (a display has its own)
    int steps = 60;
    int answerMs = 1000;
    int paintMs = 1000;
    int endMs = 5000;   // from the end's request to the process's end
    int runMs = 300000; // a whole run, before it is called stuck
    int shrinkRuns = 40;
};

struct Outcome {
    bool failed = false;
    QString kind;   // crash, hang, two-questions, english, paste-..., unpainted, unreachable-page, label,
                    // wizard-skip, no-end, exit, leftover, stuck
    QString detail;
    QStringList steps;
    QString output; // the run's standard error, for the report
    int areas[3] = {0, 0, 0}; // steps chosen in a model's windows, the database's, the rest
};

// The first line of a step list whose run starts on the shipped database, where no company is
// registered yet (one seed in ten starts so).
QString withoutCompany();

// The first line of a step list whose run shows its windows at 125 % (every other seed).
QString atLargerScale();

Outcome runOnce(const CampaignOptions& options, quint64 seed, const QStringList* replay = nullptr);
// The fewest steps that still fail as `failing` did. A run that does not fail again when its
// steps are replayed (twice) is not shortened: `replayed` says so.
QStringList shrink(const CampaignOptions& options, const Outcome& failing, bool* replayed = nullptr);
// "seed 7: crash: ..." and the steps, one a line.
QString report(quint64 seed, const Outcome& outcome, const QStringList& shortened, bool replayed = true);

} // namespace explorer
