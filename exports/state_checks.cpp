#include "exports/state_checks.h"

#include "frame/errors.h"
#include "frame/state.h"
#include "platform/platform.h"

namespace {

// The error of a check that fails, or 0 when it holds.
uint32_t refusal(need what)
{
    switch (what) {
    case need::initialised:
        return bInitialized ? 0 : VADIRU_ERR_NOT_INITIALISED;
    case need::open:
        return bOpen ? 0 : VADIRU_ERR_NO_SESSION;
    case need::closed:
        return bOpen ? VADIRU_ERR_SESSION_OPEN : 0;
    case need::prepared:
        return bPrepared ? 0 : VADIRU_ERR_NOT_PREPARED;
    case need::unprepared:
        return bPrepared ? VADIRU_ERR_PREPARED : 0;
    }
    return 0;
}

} // namespace

bool StateAllows(std::initializer_list<StateCheck> checks)
{
    for (const StateCheck& check : checks) {
        if (const uint32_t err = refusal(check.what); err != 0) {
            ReportError(check.loc, err, nullptr);
            return false;
        }
    }
    return true;
}

bool ReadableRecord(const void* p, uint32_t size, uint32_t loc)
{
    if (plat::is_readable(p, size))
        return true;
    ReportError(loc, VADIRU_ERR_BAD_POINTER, nullptr);
    return false;
}

bool WritableRecord(void* p, uint32_t size, uint32_t loc)
{
    if (plat::is_writable(p, size))
        return true;
    ReportError(loc, VADIRU_ERR_BAD_POINTER, nullptr);
    return false;
}
