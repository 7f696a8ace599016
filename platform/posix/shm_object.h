// A named shared-memory object: one header page, then the data. Named
// mappings and named mutexes are both built on it.
//
// Creation race: the creator makes the object exclusively (O_EXCL), takes its
// shared flock, records its process id in the header and sets the header's
// ready word last; a joiner waits for that word before it looks at the data.
//
// Lifetime: every open object holds a shared flock on its descriptor. Closing
// tries for an exclusive one; getting it means nobody else has the object
// open, so the closer marks it removed and unlinks it. A process that dies
// loses its flock with its descriptors, so it does not keep the object alive
// (a count in the object would stay raised forever); the next opener removes
// an object that nobody holds when it is ready (its last users all died) or
// when its creator is gone before making it ready (its recorded process no
// longer runs, or it died before it could record itself). An opener, or a
// creator, that finds the removed mark (it opened the name just before the
// unlink) starts again. Whoever unlinks marks first and unlinks only an
// object not yet marked, so a name made anew meanwhile is never removed.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace plat::posix {

// Tells a mapping from a mutex of the same name.
enum class shm_kind : uint32_t { mapping = 0x4d41504eu, mutex = 0x4d555458u };

struct shm_header;

struct shm_object {
    std::string name; // the POSIX name, "/" and the prefixed name
    int fd = -1;
    shm_header* header = nullptr;
    void* data = nullptr; // data_size bytes behind the header page
    uint32_t data_size = 0;
};

using shm_init = void (*)(void* data);

// Opens the existing object; with create, creates it when there is none
// (init prepares the data before anyone can join) and sets *existed.
// Null on failure, errno set.
shm_object* shm_object_open(const char* name, shm_kind kind, uint32_t data_size, bool create, bool* existed, shm_init init);
// Maps another view of size bytes of the data; null on failure.
void* shm_object_map_view(shm_object* object, uint32_t size);
void shm_object_close(shm_object* object);
// What close does to the name (the last user removes the object) without
// unmapping anything: the memory stays usable by this process's threads.
void shm_object_give_up_name(shm_object* object);

size_t shm_page_size();

// Test seam: a creator calls the hook after each step of setting an object
// up, so that a test can end the creator there.
enum class shm_creation_step { opened, recorded, initialised };
using shm_creation_hook = void (*)(shm_creation_step step);
extern std::atomic<shm_creation_hook> creation_hook;

} // namespace plat::posix
