// The cross-process mutex: a robust, process-shared pthread mutex in its own
// shared-memory object. Recursive, like a Win32 mutex. When its owner dies,
// the next locker gets it (EOWNERDEAD, as WAIT_ABANDONED on Win32) and makes
// it consistent again.
#include "platform/platform.h"
#include "platform/posix/shm_object.h"

#include <cerrno>
#include <pthread.h>

namespace plat {

struct named_mutex {
    posix::shm_object* object;
    pthread_mutex_t* native;
};

namespace {

void init_robust_mutex(void* data)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(static_cast<pthread_mutex_t*>(data), &attributes);
    pthread_mutexattr_destroy(&attributes);
}

named_mutex* open(const char* name, bool create)
{
    bool existed = false;
    posix::shm_object* object = posix::shm_object_open(name, posix::shm_kind::mutex, sizeof(pthread_mutex_t), create,
                                                       &existed, init_robust_mutex);
    if (object == nullptr)
        return nullptr;
    return new named_mutex{object, static_cast<pthread_mutex_t*>(object->data)};
}

} // namespace

named_mutex* named_mutex_open(const char* name)
{
    return open(name, false);
}

named_mutex* named_mutex_create(const char* name)
{
    return open(name, true);
}

bool named_mutex_lock(named_mutex* mutex)
{
    int error = pthread_mutex_lock(mutex->native);
    if (error == EOWNERDEAD)
        error = pthread_mutex_consistent(mutex->native);
    if (error != 0)
        errno = error;
    return error == 0;
}

void named_mutex_unlock(named_mutex* mutex)
{
    const int error = pthread_mutex_unlock(mutex->native);
    if (error != 0)
        errno = error;
}

void named_mutex_close(named_mutex* mutex)
{
    if (mutex == nullptr)
        return;
    posix::shm_object_close(mutex->object);
    delete mutex;
}

// The mutex and its memory stay for threads still locking it.
void named_mutex_close_at_exit(named_mutex* mutex)
{
    if (mutex != nullptr)
        posix::shm_object_give_up_name(mutex->object);
}

} // namespace plat
