#pragma once
// Process identity through /proc for the tests that run real instances: the start time of
// /proc/<pid>/stat and the file name of /proc/<pid>/exe.
#include "app/instance_record.h"

namespace velqa::test {
ProcessControl proc_process_control();
}
