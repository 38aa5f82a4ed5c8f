#ifndef NWLIST_H
#define NWLIST_H

// Circular doubly linked list with a sentinel head. Nodes start with the two
// links; the list never owns them.

class NwPool;

struct NwNode
{
    NwNode *next;
    NwNode *prev;
};

class NwList
{
public:
    // Object and head from the pool; null when memory runs out.
    static NwList *create(NwPool *pool);

    void clear();
    bool isEmpty() const { return m_head->next == m_head; }
    bool isNotEmpty() const { return !isEmpty(); }
    NwNode *head() const { return m_head; }
    NwNode *first() const { return isEmpty() ? nullptr : m_head->next; }
    NwNode *last() const { return isEmpty() ? nullptr : m_head->prev; }
    void pushFront(NwNode *n) { insertAfter(n, m_head); }
    void pushBack(NwNode *n) { insertBefore(n, m_head); }
    void insertAfter(NwNode *n, NwNode *where);
    void insertBefore(NwNode *n, NwNode *where);
    NwNode *rotateFirstToBack();
    NwNode *rotateLastToFront();
    static void initNode(NwNode *n) { n->next = n->prev = n; }
    static void unlink(NwNode *n);

private:
    NwNode *m_head = nullptr;
};

#endif // NWLIST_H
