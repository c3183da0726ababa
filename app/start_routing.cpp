#include "app/start_routing.h"

#include "core/logger.h"

namespace velqa {

RoutedStart route_start(const StartPlan& plan, InstanceLock& lock, const ProcessControl& control,
                        const std::function<bool()>& elevated_hand_over)
{
    const QString& key = lock.key();
    switch (plan.kind) {
    case StartKind::invalid:
        return {StartRoute::invalid, INVALID_ARGUMENTS_EXIT_CODE, {}};
    case StartKind::plain:
        if (elevated_hand_over && elevated_hand_over())
            return {StartRoute::finished, 0, {}};
        lock.take_over(control);
        return {StartRoute::resident, 0, key};
    case StartKind::pins:
        switch (forward_or_acquire(lock, *plan.request, pin_forward_options(elevated_hand_over), key)) {
        case ForwardOutcome::delivered:
            return {StartRoute::finished, 0, {}};
        case ForwardOutcome::acquired:
            claim_instance_record(control);
            break;
        case ForwardOutcome::timed_out:
            log_warning("正在运行的实例没有响应钉图请求，由本进程接管", "SingleInstance");
            lock.take_over(control);
            break;
        }
        return {StartRoute::resident, 0, key};
    case StartKind::forwardable:
        if (forward_to_running_instance(lock, *plan.request, key))
            return {StartRoute::finished, 0, {}};
        return {StartRoute::one_shot, 0, one_shot_instance_key(key)};
    case StartKind::local_only:
        return {StartRoute::one_shot, 0, {}};
    }
    return {StartRoute::invalid, INVALID_ARGUMENTS_EXIT_CODE, {}};
}

} // namespace velqa
