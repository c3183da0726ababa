#include "app/end_steps.h"

#include "app/guarded_step.h"

namespace velqa {

void EndSteps::add(EndPhase phase, std::initializer_list<EndStep> steps)
{
    groups_.push_back({phase, std::vector<EndStep>(steps)});
}

void EndSteps::run(EndPhase phase)
{
    bool& ran = ran_[static_cast<int>(phase)];
    if (ran)
        return;
    ran = true;
    // By index and by copy: a step may make a wiring that registers a group of its own, which
    // then stops in the phases still to come.
    for (std::size_t i = groups_.size(); i-- > 0;) {
        if (groups_[i].phase != phase)
            continue;
        const std::vector<EndStep> steps = groups_[i].steps;
        for (const EndStep& step : steps)
            guarded_step(step.name, step.run);
    }
}

std::vector<const char*> EndSteps::names(EndPhase phase) const
{
    std::vector<const char*> names;
    for (auto group = groups_.rbegin(); group != groups_.rend(); ++group)
        if (group->phase == phase)
            for (const EndStep& step : group->steps)
                names.push_back(step.name);
    return names;
}

} // namespace velqa
