// Calling conventions and symbol export, the one place that knows the target.
#pragma once

#if defined(_WIN32) && defined(__i386__)
#define VADIRU_STDCALL __attribute__((stdcall))
#else
#define VADIRU_STDCALL
#endif

#if defined(_WIN32)
#define VADIRU_EXPORT __declspec(dllexport)
#else
#define VADIRU_EXPORT __attribute__((visibility("default")))
#endif
