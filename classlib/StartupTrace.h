// Start-up timing for the start-up benchmark, off by default: only when the
// environment variable ORVEK_STARTUP_TRACE names a file does each mark append
// one line to it, the milliseconds since the process was created and the step.
#pragma once

void StartupMark(const char* step);
