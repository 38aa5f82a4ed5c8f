/*
 * Hands out zeroed blocks from one arena by moving a top pointer, so blocks can be given back only
 * in reverse order, and a failed alloc leaves ok cleared until reset.
 */
#include "link/stack/nwpool.h"

#include <cstring>

namespace {
const quint32 Align = sizeof(void *) > 4 ? quint32(sizeof(void *)) : 4u;
}

void NwPool::setArena(quint8 *arena, quint32 size)
{
    m_base = arena;
    m_size = size;
    reset();
}

void NwPool::reset()
{
    QMutexLocker l(&m_mutex);
    m_ok = 1;
    m_top = m_base;
    if (m_base)
        std::memset(m_base, 0, m_size);
}

void *NwPool::alloc(quint32 n)
{
    if (!m_base)
        return nullptr;
    // Tested before rounding, which could wrap a huge n to 0.
    if (n > m_size) {
        m_ok = 0;
        return nullptr;
    }
    n = (n + Align - 1) & ~(Align - 1);
    // The last byte of an arena is never handed out.
    if (usedBytes() + n >= m_size) {
        m_ok = 0;
        return nullptr;
    }
    quint8 *p = m_top;
    // Needed although reset clears the arena, because release leaves old bytes behind.
    std::memset(p, 0, n);
    m_top += n;
    return p;
}

void NwPool::release(void *p)
{
    quint8 *b = static_cast<quint8 *>(p);
    if (b && b >= m_base && b < m_top)
        m_top = b;
}
