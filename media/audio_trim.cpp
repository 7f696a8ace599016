#include "media/index_window.h"

AudioTrimRecord AudioTrim = {INDEX_NONE, INDEX_NONE, INDEX_NONE, INDEX_NONE};

void ResetAudioTrim()
{
    AudioTrim = {INDEX_NONE, INDEX_NONE, INDEX_NONE, INDEX_NONE};
}

void RestoreAudioTrim()
{
    if (AudioTrim.dwEntry == INDEX_NONE)
        return;
    if (IndexItem* item = GetAudioIdx(playList[AudioTrim.dwEntry], AudioTrim.dwItem)) {
        item->dwOffset = AudioTrim.dwOffset;
        item->dwSize = AudioTrim.dwSize;
    }
    AudioTrim.dwEntry = INDEX_NONE;
}
