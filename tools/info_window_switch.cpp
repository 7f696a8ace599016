// play_window.cpp turns the information window on by the name the library
// uses inside; in this program that is the library's documented switch.
#include "vadiru.h"

void InfoWindowForce(bool on);

void InfoWindowForce(bool on)
{
    vadiru_ForceInfoWindow(on ? 1 : 0);
}
