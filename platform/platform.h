// The operating-system services the library uses, and nothing more.
// platform/posix/ and platform/win32/ implement this interface; the build
// picks one. No file outside platform/ includes an OS header.
//
// Conventions: a function that can fail returns false, null or the value
// the comment names, and leaves the OS error code for last_error().
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace plat {

// ---- errors ---------------------------------------------------------------

// OS error code of the calling thread's last failed platform call
// (GetLastError on Win32, errno on POSIX).
uint32_t last_error();
void set_last_error(uint32_t code);

// The code a failed open of a missing file leaves (ERROR_FILE_NOT_FOUND, ENOENT).
uint32_t error_file_not_found();
// The code a write to a full disk leaves (ERROR_DISK_FULL, ENOSPC).
uint32_t error_disk_full();

// ---- module and process --------------------------------------------------------

using module_handle = void*;

uint32_t process_id();

// Process priority class and thread priority are best effort.
bool process_set_priority_class(uint32_t priority_class);
// The process's priority class (a Win32 class value; on POSIX the class
// nearest the calling thread's nice value).
uint32_t process_priority_class();
// The calling thread's priority (a Win32 level, -15 to 15; on POSIX the
// level last set through current_thread_set_priority, else 0), and its change.
int current_thread_priority();
bool current_thread_set_priority(int priority);

// ---- time and debugging ---------------------------------------------------

// Milliseconds since an arbitrary start, 32-bit, wrapping. A test may put a
// clock of its own in its place (hooks.h); every timed wait and sleep below
// measures its timeout on this clock.
uint32_t tick_count();
void sleep_ms(uint32_t ms);
// Between these a wait of 1 ms lasts about 1 ms, not a system timer tick
// (timeBeginPeriod on Win32; POSIX waits are fine already). They nest.
void fine_timer_begin();
void fine_timer_end();
// Processor time the calling thread has used, user and system, in
// microseconds (for measurements).
uint64_t thread_cpu_us();

// Operating-system version for the start-up log line. platform_name is
// "Win95", "WinNT", "Win??" on Windows, "Linux" on Linux.
struct os_version {
    std::string platform_name;
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
};
bool query_os_version(os_version& out);

// Message to the system debugger (OutputDebugString; stderr on POSIX when
// $VADIRU_DEBUG_OUT is 1).
void debug_output(const char* text);

// Probes that never fault.
bool is_readable(const void* p, size_t size);
bool is_writable(void* p, size_t size);

// ---- private-profile (INI) files -------------------------------------------
// Files are named without a directory ("Kadex.ini"); the backend places them
// (the Windows directory, or the profile directory on POSIX). Semantics are
// those of GetPrivateProfileInt / GetPrivateProfileString /
// WritePrivateProfileString.

uint32_t profile_get_int(const char* file, const char* section, const char* key, int32_t default_value);
// Copies the value (or default_value) into out, returns its length.
size_t profile_get_string(const char* file, const char* section, const char* key,
                          const char* default_value, char* out, size_t out_size);
// value == nullptr deletes the key.
bool profile_write_string(const char* file, const char* section, const char* key, const char* value);

// One read-modify-write of a profile file: the calls of the editor run under
// the file's lock, which every profile call of every process takes, so that
// no other writer comes between a read and the writes that depend on it (a
// log's "LastLine" and its line).
class profile_editor {
public:
    // As profile_get_int / profile_write_string, on the file as it stands
    // inside the lock.
    virtual uint32_t get_int(const char* section, const char* key, int32_t default_value) = 0;
    virtual bool write_string(const char* section, const char* key, const char* value) = 0;

protected:
    ~profile_editor() = default;
};
// false when the changed file could not be written back at the end (POSIX
// writes all changes at once, Win32 each as it is made); a write that failed
// by itself has already said so through write_string.
bool profile_update(const char* file, const std::function<void(profile_editor&)>& change);
// Where the profile files live, and the full path of one of them.
std::string profile_directory();
std::string profile_path(const char* file);

// ---- named shared memory and the cross-process mutex -----------------------
// Names get $VADIRU_SHM_PREFIX in front on every backend.

struct shared_mapping;
// Opens an existing mapping; null when there is none.
shared_mapping* mapping_open(const char* name);
// Creates the mapping exclusively. When another process created it first,
// the existing one is returned and *existed is set: the caller is a joiner.
shared_mapping* mapping_create(const char* name, uint32_t size, bool* existed);
void* mapping_map(shared_mapping* mapping, uint32_t size);
void mapping_unmap(void* view, uint32_t size);
void mapping_close(shared_mapping* mapping);

// A mutex shared by processes. A process that dies holding it does not block
// the others.
struct named_mutex;
named_mutex* named_mutex_open(const char* name);
named_mutex* named_mutex_create(const char* name);
bool named_mutex_lock(named_mutex* mutex);
void named_mutex_unlock(named_mutex* mutex);
void named_mutex_close(named_mutex* mutex);
// At process end: gives the name up as close does, but the mutex stays
// usable by threads still running in the process.
void named_mutex_close_at_exit(named_mutex* mutex);

// ---- in-process mutex --------------------------------------------------------

constexpr uint32_t wait_forever = 0xFFFFFFFFu;
enum class wait_result { acquired, timed_out, failed };

struct mutex;
mutex* mutex_create();
wait_result mutex_lock(mutex* m, uint32_t timeout_ms);
void mutex_unlock(mutex* m);
void mutex_close(mutex* m);

// ---- events and semaphores ----------------------------------------------------
// As Win32 events and semaphores.

// A manual-reset event stays set until reset and releases every waiter; an
// auto-reset event releases one waiter and is reset by that release.
struct event;
event* event_create(bool manual_reset, bool initially_set);
bool event_set(event* e);
bool event_reset(event* e);
wait_result event_wait(event* e, uint32_t timeout_ms);
void event_close(event* e);

// A wait takes one count; a release adds count (at least 1) and fails,
// changing nothing, when that would pass maximum. *previous (may be null)
// receives the count before the release.
struct semaphore;
semaphore* semaphore_create(uint32_t initial, uint32_t maximum);
bool semaphore_release(semaphore* s, uint32_t count, uint32_t* previous);
wait_result semaphore_wait(semaphore* s, uint32_t timeout_ms);
void semaphore_close(semaphore* s);

// ---- threads ----------------------------------------------------------------
// No thread is suspended or terminated from outside: a thread created
// suspended runs once resumed, and a thread that must halt parks itself, or
// ends itself, where it holds no lock.

constexpr uint32_t still_active = 259;
using thread_proc = uint32_t (*)(void* arg);

struct thread;
thread* thread_create(thread_proc proc, void* arg, bool suspended);
// Starts a thread created suspended.
bool thread_resume(thread* t);
// still_active while it runs.
uint32_t thread_exit_code(thread* t);
wait_result thread_wait(thread* t, uint32_t timeout_ms);
bool thread_set_priority(thread* t, int priority);
void thread_close(thread* t);

// ---- windows ------------------------------------------------------------------
// The host's window (hWnd): a window handle on Win32, an X11 window id on the
// display $DISPLAY names on POSIX. Without a display every handle answers
// "no window" and nothing fails; the display is opened at the first use of a
// nonzero handle, so that hosts without windows never touch it.

struct window_rect {
    int32_t left, top, right, bottom;
};

// True when window names an existing window.
bool window_exists(const void* window);
// The window's client area (left and top 0); false when there is no window.
bool window_client_rect(const void* window, window_rect* rect);
// Fills the window's client area with black; false when there is no window.
bool window_fill_black(const void* window);
// Draws a picture (rgb: 3 bytes a pixel, rows top down, width x height)
// scaled to fill dest, in client coordinates (clipped to the client area);
// false when there is no window or its display cannot show the picture.
bool window_draw_rgb(const void* window, const window_rect& dest, const uint8_t* rgb, uint32_t width,
                     uint32_t height);

// ---- the library's own dialog --------------------------------------------------
// A small modal dialog of static texts, bordered progress bars, a trackbar
// and a default push button, laid out in dialog units (the information
// window). On Win32 it is the module's dialog resource resource_id; on POSIX
// the library's own X11 window built from the same description, always on
// top. Its controls may be changed from any thread while it runs; on POSIX
// a dialog handle stays valid for the process, changes to an ended dialog are
// ignored.

enum class control_kind : uint8_t { default_button, text, text_centred, progress, trackbar };

struct dialog_control {
    uint16_t id;
    control_kind kind;
    const char* text;
    int16_t x, y, cx, cy;
};

struct dialog_template {
    uint16_t resource_id;
    const char* caption;
    int16_t cx, cy;
    const char* font;
    uint16_t point_size;
    const dialog_control* controls;
    size_t count;
};

struct dialog;

// What the dialog's thread is told, in the dialog's thread.
class dialog_handler {
public:
    virtual void created(dialog* d) = 0;
    virtual void command(dialog* d, uint16_t id) = 0;
    // A trackbar's scroll code (Win32 TB_* values) and its position.
    virtual void scrolled(dialog* d, uint32_t code, int32_t position) = 0;

protected:
    ~dialog_handler() = default;
};

// Runs the dialog on the calling thread, without owner, until dialog_end;
// false when it could not be created (on POSIX: no display).
bool dialog_run(module_handle module, const dialog_template& t, dialog_handler& handler);
// Ends the dialog; from its own thread (in a handler).
void dialog_end(dialog* d);
// Sends the dialog a command (as its handler's command), from any thread.
void dialog_send_command(dialog* d, uint16_t id);
void dialog_set_text(dialog* d, uint16_t id, const char* text);
void dialog_show_control(dialog* d, uint16_t id, bool shown);
// Progress bars and trackbars.
void dialog_set_range(dialog* d, uint16_t id, int32_t low, int32_t high);
void dialog_set_position(dialog* d, uint16_t id, int32_t position);
// The dialog window's rectangle in screen pixels, and a control's in the
// dialog's client area.
bool dialog_window_rect(dialog* d, window_rect* rect);
bool dialog_control_rect(dialog* d, uint16_t id, window_rect* rect);
// Moves and sizes the window, puts it on top of all others and shows it.
void dialog_place_topmost(dialog* d, const window_rect& rect);
// The window in the foreground (keyboard focus), and giving it back.
void* foreground_window();
void set_foreground_window(void* window);

// ---- virtual memory -----------------------------------------------------------

// Reserved and committed, read/write, page aligned, zero filled; null on failure.
void* vm_alloc(size_t size);
bool vm_free(void* p);

// Asks that the pages of [p, p + size) of a vm_alloc block be large ones
// (2 MB where the system has them); false when the system takes no such hint.
bool vm_prefer_large_pages(void* p, size_t size);

// ---- files ------------------------------------------------------------------

enum class file_access {
    read_buffered,   // shared read, open existing, sequential-scan hint
    read_unbuffered, // bypasses the file cache; falls back to buffered where refused
    write_unbuffered // create always, no buffering (capture files)
};
enum class seek_origin { begin = 0, current = 1, end = 2 };
constexpr uint32_t invalid_position = 0xFFFFFFFFu;

struct file;
file* file_open(const char* path, file_access access);
// True when the file system refused unbuffered access and the file was opened
// buffered instead (tmpfs on POSIX; never on Win32). Not an error: log it.
bool file_unbuffered_refused(const file* f);
bool file_close(file* f);
// SetFilePointer semantics: returns the new position, invalid_position on failure.
uint32_t file_seek(file* f, int32_t distance, seek_origin origin);
bool file_read(file* f, void* buffer, uint32_t count, uint32_t* obtained);
// Reads up to count bytes at offset, as file_read reads them there, without
// using the file pointer (Win32 moves it all the same): several threads may
// read one file at once.
bool file_read_at(file* f, uint32_t offset, void* buffer, uint32_t count, uint32_t* obtained);
bool file_write(file* f, const void* buffer, uint32_t count, uint32_t* written);
// The file ends at its current position (SetEndOfFile).
bool file_set_end(file* f);

// ---- disks --------------------------------------------------------------------

enum class drive_type { unknown, no_root, removable, fixed, remote, cdrom, ramdisk };
drive_type query_drive_type(const char* path);
// false when the path does not exist.
struct path_attributes {
    bool directory = false;
    bool read_only = false;
    bool offline = false; // FILE_ATTRIBUTE_OFFLINE; never set on POSIX
};
bool query_attributes(const char* path, path_attributes& out);
bool query_free_space(const char* path, uint64_t* free_bytes);
// The sector size of the disk the path lies on; unknown_sector_size when no
// device says (the largest sector size in use, so unbuffered access still
// lines up).
constexpr uint32_t unknown_sector_size = 4096;
uint32_t query_sector_size(const char* path);
char path_separator();

// ---- the memory kernel driver -------------------------------------------------

struct device;
// CreateFile(path, 0, 0, nullptr, CREATE_NEW, 0, nullptr).
device* device_open(const char* path);
bool device_control(device* d, uint32_t code, const void* in, uint32_t in_size,
                    void* out, uint32_t out_size, uint32_t* returned);
void device_close(device* d);

} // namespace plat

// The backend's entry point (DllMain, or the shared object's constructor and
// destructor) calls these; exports/ defines them.
void vadiru_process_attach(plat::module_handle module);
void vadiru_process_detach();
// The process is ending while other threads may still run inside the library.
void vadiru_process_exit();
