#pragma once
// An ordered list of untyped pointers: a doubly linked list with two
// sentinel nodes and an element count. The list does not own the values.
// Created with CreateIn/Create (base/Create.h); it refers to its own
// sentinels, so it is neither copied nor moved.
#include <cstdint>

class PointerList {
public:
    PointerList();
    PointerList(const PointerList&) = delete;
    PointerList& operator=(const PointerList&) = delete;
    ~PointerList();

    int16_t Count() const { return count_; }
    // False when no node can be had or the count is at its maximum; the
    // list is unchanged then.
    bool PushFront(void* value);
    bool PushBack(void* value);
    // The value of element index (0 is the first); null for an index
    // outside 0..Count - 1.
    void* At(int16_t index) const;
    // Unlinks and frees the node of element index; the value is not freed.
    // False for an index outside 0..Count - 1.
    bool RemoveAt(int16_t index);
    // Frees every element node, not the values.
    void Clear();

private:
    struct Node {
        Node* next;
        Node* prev;
        void* value;
    };

    Node* NodeAt(int16_t index) const;
    bool InsertAfter(Node* before, void* value);

    Node* head_;
    Node* tail_;
    Node headSentinel_;
    Node tailSentinel_;
    int16_t count_;
};
