// Ctrl-C and SIGTERM (on Windows the console's Ctrl-C, Ctrl-Break and close)
// ask a long-running command to end the way it ends by itself, so that
// what it writes is finished. Implemented by the file of the operating
// system built for (tools/terminal/).
#pragma once

// From here on an interrupt is noted instead of ending the process.
void catch_interrupts();
// Whether an interrupt came since catch_interrupts.
bool interrupted();
