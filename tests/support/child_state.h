// Whether this process was started by run_child (set by test_main).
#pragma once

namespace vadiru_test {
bool in_child_process();
void mark_child_process();
} // namespace vadiru_test
