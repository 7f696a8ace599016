#include "media/play_list.h"

PlayListEntry playList[PLAY_LIST_MAX];
uint32_t dwFileCount = 0;

void PlayListEmpty()
{
    dwFileCount = 0;
}
