// The lines process attach writes into the logs, when the settings ask.
#pragma once

// Writes each log's start-up lines, numbered on from its "LastLine".
void WriteStartLogs();
