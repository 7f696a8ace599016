// The lines process attach writes into the logs, when the settings ask.
#pragma once

// Continues each log's numbering and writes its start-up lines.
void WriteStartLogs();
