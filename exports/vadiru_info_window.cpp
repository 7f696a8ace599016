// vadiru_ForceInfoWindow: the information window for this process only, as
// `vadiru play --info` asks for it.
#include "infowin/info_window.h"
#include "vadiru.h"

extern "C" uint32_t VADIRU_CALL vadiru_ForceInfoWindow(uint32_t show)
{
    InfoWindowForce(show != 0);
    return 1;
}
