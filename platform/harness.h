// What the programs around the library use, and the library does not: the
// tests, the benchmark and the fuzz targets set up the environment of child
// processes and start them. platform/<os>/harness.cpp implements it.
#pragma once

#include <string>
#include <vector>

namespace plat {

// Environment: std::getenv reads; this writes. A null value removes the name.
bool env_set(const char* name, const char* value);

// Runs a program with the current environment and waits for it.
// Returns its exit code, or -1 when it could not be started.
int process_run(const std::vector<std::string>& argv);

// The same with standard input empty and standard output and error written
// into the files named (a program run as a user runs it, its words kept).
int process_run_captured(const std::vector<std::string>& argv, const std::string& out_path,
                         const std::string& err_path);

// Drops the file's pages from the system's cache, so that the next read
// comes from the disk (benchmarks of cold reads). False when the system
// offers no way (Windows) or the file cannot be opened.
bool drop_file_cache(const std::string& path);

// A shared library loaded by name as a host loads it (dlopen, LoadLibrary),
// a function of it found by name, and the library unloaded again. Null when
// it cannot be loaded or has no such function.
void* library_load(const char* name);
void* library_function(void* library, const char* name);
void library_unload(void* library);

// Path of the running executable (tests re-run themselves as child processes).
std::string executable_path();

} // namespace plat
