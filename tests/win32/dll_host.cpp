// A host as a Windows application builds one: vadiru.h and the import
// library of vaDiru.dll, nothing of the library's insides. The exit code is
// the number of the first check that failed, 0 when all held.
#include "vadiru.h"

namespace {

int run()
{
    uint32_t error = 0;
    if (zkAVIPlay_GetError(1, &error) != 0 || error != VADIRU_ERR_NOT_INITIALISED)
        return 1;
    const uint16_t me = zkAVIPlay_Init(0, 0);
    if (me == 0)
        return 2;
    if (zkAVIPlay_Open(me) != 1)
        return 3;
    ErrorInfoEx info{};
    if (zkAVIPlay_Open(me) != 0 || zkAVIPlay_GetErrorEx(me, &info) != 1)
        return 4;
    if (info.dwLocation != 114 || info.dwError != VADIRU_ERR_SESSION_OPEN)
        return 5;
    if (zkAVIPlay_Close(me) != 1 || zkAVIPlay_GoodBye(me) != 1)
        return 6;
    return 0;
}

} // namespace

int main()
{
    return run();
}
