/*
 * Files each registered warm-up step in a bucket for its id, then reads the buckets back by
 * walking WARM_UP_ORDER, so the table sets the order between ids. Both add functions append to a
 * bucket. Only choose evaluates the conditions; the name listings ignore them.
 */
#include "app/warm_up_steps.h"

namespace velqa {

namespace {

bool taken_by(const DeclaredWarmUpStep& step, WarmUpStart start)
{
    return start == WarmUpStart::resident ? step.resident : step.once;
}

} // namespace

std::vector<const char*> declared_warm_up_names(WarmUpStart start)
{
    std::vector<const char*> names;
    for (const DeclaredWarmUpStep& step : WARM_UP_ORDER)
        if (taken_by(step, start))
            names.push_back(step.name);
    return names;
}

void WarmUpSteps::add(WarmUpStepId id, std::function<void()> step, Condition when)
{
    add_run(
        id, [step = std::move(step)](WarmUpRun&) { step(); }, std::move(when));
}

void WarmUpSteps::add_run(WarmUpStepId id, Step step, Condition when)
{
    steps_[static_cast<std::size_t>(id)].push_back({std::move(step), std::move(when)});
}

std::vector<WarmUpSteps::Chosen> WarmUpSteps::choose(WarmUpStart start) const
{
    std::vector<Chosen> chosen;
    for (const DeclaredWarmUpStep& declared : WARM_UP_ORDER) {
        if (!taken_by(declared, start))
            continue;
        // Steps sharing an id keep the order they were registered in, and an empty condition
        // counts as true. The callable is copied, so the registration stays for a later call.
        for (const Registered& step : steps_[static_cast<std::size_t>(declared.id)])
            if (!step.when || step.when())
                chosen.push_back({&declared, step.run});
    }
    return chosen;
}

std::vector<const char*> WarmUpSteps::names(WarmUpStart start) const
{
    std::vector<const char*> names;
    // Two steps registered under one id give its name twice.
    for (const DeclaredWarmUpStep& declared : WARM_UP_ORDER)
        if (taken_by(declared, start))
            names.insert(names.end(), steps_[static_cast<std::size_t>(declared.id)].size(), declared.name);
    return names;
}

} // namespace velqa
