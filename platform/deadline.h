// The timeout of one wait or sleep, measured on tick_count, so that a test's
// clock (hooks.h) governs it as the real one does. Backends wait in slices
// and ask again after each.
#pragma once

#include <cstdint>

namespace plat {

class deadline {
public:
    explicit deadline(uint32_t timeout_ms);
    ~deadline();
    deadline(const deadline&) = delete;
    deadline& operator=(const deadline&) = delete;

    // Milliseconds to block before asking again: wait_forever without a
    // timeout, the rest of the timeout on the real clock, at most 1 on a
    // test's clock (only the test moves it); 0 once the timeout has passed.
    uint32_t slice() const;

private:
    uint32_t timeout_ms_;
    uint32_t start_;
    bool on_test_clock_;
};

} // namespace plat
