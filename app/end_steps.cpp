#include "app/end_steps.h"

#include "app/guarded_step.h"

namespace velqa {

std::vector<const char*> declared_end_names(EndPhase phase)
{
    std::vector<const char*> names;
    for (const DeclaredEndStep& step : END_ORDER)
        if (step.phase == phase)
            names.push_back(step.name);
    return names;
}

void EndSteps::add(EndStepId id, std::function<void()> step)
{
    steps_[static_cast<std::size_t>(id)].push_back(std::move(step));
}

void EndSteps::run(EndPhase phase)
{
    bool& ran = ran_[static_cast<int>(phase)];
    if (ran)
        return;
    ran = true;
    // By index and by copy: a step may make a wiring that registers steps of its own, which then
    // run at their places still to come.
    for (const DeclaredEndStep& declared : END_ORDER) {
        if (declared.phase != phase)
            continue;
        const std::vector<std::function<void()>> steps = steps_[static_cast<std::size_t>(declared.id)];
        for (const std::function<void()>& step : steps)
            guarded_step(declared.name, step);
    }
}

std::vector<const char*> EndSteps::names(EndPhase phase) const
{
    std::vector<const char*> names;
    for (const DeclaredEndStep& declared : END_ORDER)
        if (declared.phase == phase)
            names.insert(names.end(), steps_[static_cast<std::size_t>(declared.id)].size(), declared.name);
    return names;
}

} // namespace velqa
