/*
 * Nodes form a ring closed by a sentinel head taken from the same pool as the list, so an insert
 * or unlink at either end needs no null test.
 */
#include "link/stack/nwlist.h"

#include "link/stack/nwpool.h"

NwList *NwList::create(NwPool *pool)
{
    if (!pool)
        return nullptr;
    pool->lock();
    void *mem = pool->alloc(sizeof(NwList));
    void *head = mem ? pool->alloc(sizeof(NwNode)) : nullptr;
    if (!head && mem)
        pool->release(mem);
    pool->unlock();
    if (!head)
        return nullptr;
    NwList *l = new (mem) NwList;
    l->m_head = static_cast<NwNode *>(head);
    // Pool memory arrives zeroed, so the head must be linked to itself before isEmpty or a push
    // can use it.
    l->clear();
    return l;
}

void NwList::clear()
{
    initNode(m_head);
}

void NwList::insertAfter(NwNode *n, NwNode *where)
{
    n->prev = where;
    n->next = where->next;
    where->next->prev = n;
    where->next = n;
}

void NwList::insertBefore(NwNode *n, NwNode *where)
{
    insertAfter(n, where->prev);
}

NwNode *NwList::rotateFirstToBack()
{
    NwNode *n = first();
    if (n && n->next != m_head) {
        unlink(n);
        pushBack(n);
    }
    return n;
}

NwNode *NwList::rotateLastToFront()
{
    NwNode *n = last();
    if (n && n->prev != m_head) {
        unlink(n);
        pushFront(n);
    }
    return n;
}

void NwList::unlink(NwNode *n)
{
    n->prev->next = n->next;
    n->next->prev = n->prev;
    // Linked to itself, a node can be unlinked again without touching its former neighbours.
    initNode(n);
}
