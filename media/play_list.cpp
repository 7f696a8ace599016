#include "media/play_list.h"

uint32_t dwFileCount = 0;

void PlayListEmpty()
{
    dwFileCount = 0;
}
