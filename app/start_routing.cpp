#include "app/start_routing.h"

#include "core/logger.h"

namespace velqa {

namespace {

RoutedStart refused(const QString& why)
{
    return {StartRoute::refused, RESIDENT_REFUSED_EXIT_CODE, {}, why};
}

// Another start holds the lock and did not give it up: the pins go to it once its inbox
// answers, within the usual bounded wait, or the start ends saying so.
RoutedStart hand_pins_to_holder(InstanceLock& lock, const StartPlan& plan, const ProcessControl& control)
{
    switch (forward_or_acquire(lock, *plan.request, pin_forward_options(), lock.key())) {
    case ForwardOutcome::delivered:
        return {StartRoute::finished, 0, {}, {}};
    case ForwardOutcome::acquired:
        claim_instance_record(control);
        return {StartRoute::resident, 0, lock.key(), {}};
    case ForwardOutcome::timed_out:
        break;
    }
    return refused(QStringLiteral("another instance holds the single-instance lock and did not take the pins; "
                                  "nothing was pinned"));
}

} // namespace

RoutedStart route_start(const StartPlan& plan, InstanceLock& lock, const ProcessControl& control,
                        const std::function<bool()>& elevated_hand_over)
{
    const QString& key = lock.key();
    QString lock_error;
    const bool wants_resident = plan.kind == StartKind::plain || plan.kind == StartKind::pins;
    // Without a usable lock and inbox several residents could run side by side.
    if (wants_resident && !lock.prepare(&lock_error)) {
        // A resident that still answers may take the pins all the same.
        if (plan.kind == StartKind::pins &&
            send_instance_request(key, *plan.request, pin_forward_options().send_timeout_ms) == SendResult::accepted)
            return {StartRoute::finished, 0, {}, {}};
        return refused(QStringLiteral("cannot run resident: %1").arg(lock_error));
    }
    switch (plan.kind) {
    case StartKind::invalid:
        return {StartRoute::invalid, INVALID_ARGUMENTS_EXIT_CODE, {}, {}};
    case StartKind::plain:
        if (elevated_hand_over && elevated_hand_over())
            return {StartRoute::finished, 0, {}, {}};
        if (!lock.take_over(control))
            return refused(QStringLiteral("another instance started at the same time and is the resident one"));
        return {StartRoute::resident, 0, key, {}};
    case StartKind::pins:
        switch (forward_or_acquire(lock, *plan.request, pin_forward_options(elevated_hand_over), key)) {
        case ForwardOutcome::delivered:
            return {StartRoute::finished, 0, {}, {}};
        case ForwardOutcome::acquired:
            claim_instance_record(control);
            break;
        case ForwardOutcome::timed_out:
            log_warning("正在运行的实例没有响应钉图请求，由本进程接管", "SingleInstance");
            if (!lock.take_over(control))
                return hand_pins_to_holder(lock, plan, control);
            break;
        }
        return {StartRoute::resident, 0, key, {}};
    case StartKind::forwardable:
        // The instance that took the request answers once its job is done, with the code and
        // the line a one-shot start of it would have ended with.
        if (const std::optional<ForwardedOutcome> outcome = forward_to_running_instance(lock, *plan.request, key))
            return {StartRoute::finished, outcome->exit_code, {}, outcome->message};
        return {StartRoute::one_shot, 0, one_shot_instance_key(key), {}};
    case StartKind::local_only:
        return {StartRoute::one_shot, 0, {}, {}};
    }
    return {StartRoute::invalid, INVALID_ARGUMENTS_EXIT_CODE, {}, {}};
}

} // namespace velqa
