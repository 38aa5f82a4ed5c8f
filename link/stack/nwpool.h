#ifndef NWPOOL_H
#define NWPOOL_H

// Fixed memory arenas of the in-program stack. Each stack owns three; every
// object of the stack lives in them and they are released all at once.

#include <QMutex>
#include <QtGlobal>
#include <new>

class NwPool
{
public:
    NwPool() {}
    // Binds the pool to an arena of size bytes and resets it.
    void setArena(quint8 *arena, quint32 size);

    // Under the lock: ok = 1, top = base, the whole arena zeroed.
    void reset();
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    quint8 *base() const { return m_base; }
    // A zero-filled block of n bytes (rounded up to the pointer alignment), or
    // null (ok cleared) when it would reach the arena's last byte.
    void *alloc(quint32 n);
    // Releases p and every block allocated after it.
    void release(void *p);
    quint32 freeBytes() const { return m_size - quint32(m_top - m_base); }
    quint32 usedBytes() const { return quint32(m_top - m_base); }
    quint32 size() const { return m_size; }
    bool ok() const { return m_ok != 0; }

private:
    NwPool(const NwPool &) = delete;
    NwPool &operator=(const NwPool &) = delete;
    QMutex m_mutex;
    quint32 m_size = 0;
    quint8 *m_base = nullptr;
    quint8 *m_top = nullptr;
    quint8 m_ok = 0;
};

// An object of type T built in pool p (T must need no destructor: pools are
// released whole). Null when the pool is exhausted.
template <typename T, typename... A>
T *nwNew(NwPool *p, A &&...args)
{
    void *m = p ? p->alloc(sizeof(T)) : nullptr;
    return m ? new (m) T(static_cast<A &&>(args)...) : nullptr;
}

// An object of type T built in pool objects together with a table of count
// pointers to S in pool tables (handed back in table). Null when either pool
// is exhausted; the object then goes back to its pool.
template <typename T, typename S>
T *nwNewWithTable(NwPool *objects, NwPool *tables, quint8 count, S **&table)
{
    T *t = nwNew<T>(objects);
    if (!t)
        return nullptr;
    tables->lock();
    void *arr = tables->alloc(sizeof(S *) * count);
    tables->unlock();
    if (!arr) {
        objects->lock();
        objects->release(t);
        objects->unlock();
        return nullptr;
    }
    table = static_cast<S **>(arr);
    return t;
}

#endif // NWPOOL_H
