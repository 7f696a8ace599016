// `vadiru play --window` and `--info`: the video in a window of the
// command's own, handed to the library as the host's window (closing it
// stops playback), and the information window for this run.
#pragma once

#include <string>

// Takes the option when it is one of these; false otherwise.
bool take_window_option(const std::string& arg);
// Before Prepare: opens the window and names it in the play properties;
// false (with a message) when asked for one and there is no display.
bool open_play_window();
// While playing, between updates: handles the window's events and stops
// playback once the user closed it.
void stop_when_window_closed();
void close_play_window();
