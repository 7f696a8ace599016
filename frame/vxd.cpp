#include "frame/memory.h"

plat::device* hVxd = nullptr;
uint32_t bVxdOpen = 0;

uint32_t VxdOpen()
{
    hVxd = plat::device_open("\\\\.\\PXM.VXD");
    bVxdOpen = hVxd ? 1 : 0;
    return hVxd ? 0 : 1;
}

uint32_t VxdClose()
{
    if (hVxd)
        plat::device_close(hVxd);
    hVxd = nullptr;
    bVxdOpen = 0;
    return 0;
}
