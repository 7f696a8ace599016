// A host as one is built: vadiru.h and the shared library, nothing of the
// library's insides. Prepares the clips named on its command line and
// releases them again. The exit code is the number of the first check that
// failed, 0 when all held.
#include "vadiru.h"

#include <cstdio>

namespace {

uint32_t progress_calls = 0;
uint32_t last_percent = 0;

void VADIRU_CALL progress(uint32_t user, uint32_t percent)
{
    if (user == 5)
        ++progress_calls;
    last_percent = percent;
}

int run(int clips, char** paths)
{
    const uint16_t me = zkAVIPlay_Init(0, 0);
    if (me == 0 || zkAVIPlay_Open(me) != 1)
        return 1;
    for (int i = 0; i < clips; ++i) {
        if (zkAVIPlay_AddFile(me, paths[i], 0) != 1)
            return 2;
    }
    PlayProperties props = {sizeof(PlayProperties), 0, 0, 0, 0, progress, 5};
    if (zkAVIPlay_SetPlayProperties(me, &props) != 1)
        return 3;
    if (zkAVIPlay_Prepare(me) != 1)
        return 4;
    if (progress_calls != uint32_t(clips) || last_percent != 100)
        return 5;
    const CacheInfo* info = 0;
    if (zkAVIPlay_GetCacheInfo(me, &info) != 1 || info->dwKind != CACHE_INFO_KIND || info->dwFiles != uint32_t(clips))
        return 6;
    PlayPos pos = {0, POS_UNIT_MSEC, 99};
    PlayStatus status = {};
    if (zkAVIPlay_GetPosition(me, &pos) != 1 || pos.dwValue != 0 || zkAVIPlay_GetStatus(me, &status) != 1 ||
        status.dwEntries != uint32_t(clips))
        return 7;
    if (zkAVIPlay_Unprepare(me) != 1 || zkAVIPlay_Prepare(me) != 0)
        return 8;
    ErrorInfoEx e = {};
    if (zkAVIPlay_GetErrorEx(me, &e) != 1 || e.dwLocation != 71 || e.dwError != VADIRU_ERR_PLAY_LIST_EMPTY)
        return 9;
    if (zkAVIPlay_Close(me) != 1 || zkAVIPlay_GoodBye(me) != 1)
        return 10;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int failed = run(argc - 1, argv + 1);
    if (failed != 0)
        std::fprintf(stderr, "prepare_host: check %d failed\n", failed);
    return failed;
}
